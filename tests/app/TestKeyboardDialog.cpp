/*
 * Fills in the keyboard entry dialog, clicks its buttons and checks the entry carried by its
 * signal, or the warning that keeps it open. The first tab yields 32 reflectances and the second
 * three coordinates, each with its own treatment of empty fields. Every test builds its own dialog
 * and attaches a QSignalSpy before clicking, since a spy records only what is emitted after its
 * construction. Expected message boxes are announced before the click, because the box runs inside
 * it.
 */
#include "AppFolderFixture.h"
#include "KeyboardDialog.h"
#include "MessageBoxFixture.h"
#include "ModalDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>


namespace {

using tx::gui::KeyboardDialog;

QLineEdit *field(KeyboardDialog &dialog, const QString &name)
{
    return dialog.findChild<QLineEdit *>(name);
}

// Fields are named by wavelength, 10 nm apart: band 0 is 400 nm, band 15 is 550 nm and band 31 is
// 710 nm.
QLineEdit *bandField(KeyboardDialog &dialog, int band)
{
    return field(dialog, QStringLiteral("lineEdit_%1nm").arg(400 + 10 * band));
}

// With no emission, or more than one, the result is a default entry, so a comparison with the
// expected values fails instead of reading an empty spy.
kq::KeyboardEx onlyEntry(const QSignalSpy &spy)
{
    return spy.size() == 1 ? spy.first().first().value<kq::KeyboardEx>() : kq::KeyboardEx();
}

// The click is delivered synchronously: when this returns, the signal has been recorded and any
// warning already answered.
void clickOk(KeyboardDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
}

} // namespace

class TestKeyboardDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formIsFixedWithThirtyTwoBands();
    void reflectancesAreRaisedToTheMinimum_data();
    void reflectancesAreRaisedToTheMinimum();
    void reflectancesOutsideTheStoredRangeAreRefused_data();
    void reflectancesOutsideTheStoredRangeAreRefused();
    void coordinatesPassAsTyped();
    void onlyTheCurrentTabIsRead();
    void emptyNameWarnsAndKeepsTheDialogOpen();
    void blankNameIsAName();
    void cancelEmitsNothing();
    void validatorAdmitsNumbersOnly_data();
    void validatorAdmitsNumbersOnly();

private:
    // Declared in the order init creates them; cleanup releases them in reverse.
    std::unique_ptr<AppFolderFixture> m_folder;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestKeyboardDialog::initTestCase()
{
    // The spy stores signal arguments as QVariant, which needs the type registered under the name
    // used in the signal.
    qRegisterMetaType<kq::KeyboardEx>("kq::KeyboardEx");
}

void TestKeyboardDialog::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestKeyboardDialog::cleanup()
{
    m_boxes.reset();
    m_folder.reset();
}

void TestKeyboardDialog::formIsFixedWithThirtyTwoBands()
{
    KeyboardDialog dialog;
    // Equal minimum and maximum sizes are what makes the form impossible to resize.
    QCOMPARE(dialog.minimumSize(), QSize(480, 340));
    QCOMPARE(dialog.maximumSize(), QSize(480, 340));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Keyboard input"));
    for (int band = 0; band < 32; ++band) {
        const int wavelength = 400 + 10 * band;
        QVERIFY2(bandField(dialog, band), qPrintable(QString::number(wavelength)));
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_%1nm").arg(wavelength));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("%1 nm").arg(wavelength));
    }
    QCOMPARE(dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 0);
}

void TestKeyboardDialog::reflectancesAreRaisedToTheMinimum_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << QString() << 0.5;
    QTest::newRow("zero") << QStringLiteral("0") << 0.5;
    // Minus zero is not below zero, so it is raised like 0 and not refused like -5.
    QTest::newRow("negative zero") << QStringLiteral("-0") << 0.5;
    QTest::newRow("0.2") << QStringLiteral("0.2") << 0.5;
    QTest::newRow("0.49") << QStringLiteral("0.49") << 0.5;
    QTest::newRow("0.5 stays") << QStringLiteral("0.5") << 0.5;
    QTest::newRow("highest stored") << QStringLiteral("200") << 200.0;
    QTest::newRow("exponent") << QStringLiteral("1.5e2") << 150.0;
    QTest::newRow("lone sign") << QStringLiteral("-") << 0.5;
    QTest::newRow("lone point") << QStringLiteral(".") << 0.5;
    // Text that is no complete number counts as empty and gives 0.5; the 12 in front is not used.
    QTest::newRow("exponent without digits") << QStringLiteral("12e") << 0.5;
    // The word is not read as a number, whereas 1e999 overflows to infinity and is refused in the
    // test for values out of range.
    QTest::newRow("infinity") << QStringLiteral("inf") << 0.5;
    QTest::newRow("not a number") << QStringLiteral("nan") << 0.5;
}

// The typed value goes to 550 nm; every other field stays empty and reads 0.5.
void TestKeyboardDialog::reflectancesAreRaisedToTheMinimum()
{
    QFETCH(QString, typed);
    QFETCH(double, expected);
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("typed"));
    // setText() does not discard text the validator finds invalid, so even "nan" reaches the code
    // behind OK.
    bandField(dialog, 15)->setText(typed);
    // Shown first, because a dialog that was never visible would pass the closing check at the end
    // without having closed.
    dialog.show();
    clickOk(dialog);
    QCOMPARE(spy.size(), 1);
    const kq::KeyboardEx entry = onlyEntry(spy);
    QCOMPARE(entry.type(), int(kq::KeyboardEx::Reflectances));
    QCOMPARE(entry.name(), QStringLiteral("typed"));
    // Comparing all 32 values also proves that the typed one landed in band 15 and nowhere else.
    QVector<double> values(32, 0.5);
    values[15] = expected;
    QCOMPARE(entry.values(), values);
    QVERIFY(!dialog.isVisible());
}

void TestKeyboardDialog::reflectancesOutsideTheStoredRangeAreRefused_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative") << 0 << QStringLiteral("-5") << QStringLiteral("-5");
    // The third column is the number as the warning formats it, with a sign and at least two
    // digits in the exponent: -1e-9 becomes -1e-09.
    QTest::newRow("just below 0") << 7 << QStringLiteral("-1e-9") << QStringLiteral("-1e-09");
    QTest::newRow("just above 200 %") << 15 << QStringLiteral("200.001") << QStringLiteral("200.001");
    QTest::newRow("1e300") << 1 << QStringLiteral("1e300") << QStringLiteral("1e+300");
    // The conversion overflows, so the warning shows inf in place of the typed text.
    QTest::newRow("beyond a double") << 31 << QStringLiteral("1e999") << QStringLiteral("inf");
}

// The warning names the wavelength and the value; nothing is emitted, the dialog stays open
// with the field in focus, and a corrected value goes through.
void TestKeyboardDialog::reflectancesOutsideTheStoredRangeAreRefused()
{
    QFETCH(int, band);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("typed"));
    bandField(dialog, band)->setText(typed);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    m_boxes->expect();
    clickOk(dialog);
    QCOMPARE(spy.size(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Nothing was stored: reflectance at %1 nm = %2 is outside [0, 200].")
                                               .arg(400 + 10 * band)
                                               .arg(shown));
    // focusWidget() is the child that holds the focus within the dialog, so the check does not
    // depend on the window being active on the desktop.
    QCOMPARE(dialog.focusWidget(), bandField(dialog, band));

    // Only the refused field is changed, so the second click also shows that the name survived the
    // warning.
    bandField(dialog, band)->setText(QStringLiteral("120"));
    clickOk(dialog);
    // One emission in total: the refused attempt added none, and this check also protects the at()
    // below from an empty entry.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(onlyEntry(spy).values().at(band), 120.0);
}

void TestKeyboardDialog::coordinatesPassAsTyped()
{
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("Lab"));
    dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    field(dialog, QStringLiteral("lineEdit_position_1"))->setText(QStringLiteral("50"));
    field(dialog, QStringLiteral("lineEdit_position_2"))->setText(QStringLiteral("-12.5"));
    clickOk(dialog);
    const kq::KeyboardEx entry = onlyEntry(spy);
    QCOMPARE(entry.type(), int(kq::KeyboardEx::Coordinates));
    // Coordinates have no minimum, so -12.5 passes unchanged, and the third field, left empty,
    // reads 0 and not 0.5.
    QCOMPARE(entry.values(), (QVector<double>{50.0, -12.5, 0.0}));
}

void TestKeyboardDialog::onlyTheCurrentTabIsRead()
{
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("mixed"));
    for (int band = 0; band < 32; ++band)
        bandField(dialog, band)->setText(QStringLiteral("40"));
    field(dialog, QStringLiteral("lineEdit_position_3"))->setText(QStringLiteral("7"));
    // The switch comes after both tabs are filled, so the current tab alone decides the type:
    // three values come out and the 32 entries of 40 are ignored.
    dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    clickOk(dialog);
    QCOMPARE(onlyEntry(spy).values(), (QVector<double>{0.0, 0.0, 7.0}));
}

void TestKeyboardDialog::emptyNameWarnsAndKeepsTheDialogOpen()
{
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    for (int band = 0; band < 32; ++band)
        bandField(dialog, band)->setText(QStringLiteral("60"));
    dialog.show();
    m_boxes->expect(QMessageBox::Ok);
    clickOk(dialog);
    QCOMPARE(spy.size(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Please enter a name!"));
    QVERIFY(m_boxes->seen().first().hasParent);
    // The last band still holds its text, so the warning did not clear the form.
    QCOMPARE(bandField(dialog, 31)->text(), QStringLiteral("60"));

    // Adding the name is enough for the second click to succeed, with the reflectances typed
    // before the warning.
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("named"));
    clickOk(dialog);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(onlyEntry(spy).values(), QVector<double>(32, 60.0));
    QVERIFY(!dialog.isVisible());
}

// Only an empty name is refused. Blanks are neither trimmed nor treated as missing, and they come
// through in the entry unchanged.
void TestKeyboardDialog::blankNameIsAName()
{
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("   "));
    clickOk(dialog);
    QCOMPARE(onlyEntry(spy).name(), QStringLiteral("   "));
}

void TestKeyboardDialog::cancelEmitsNothing()
{
    KeyboardDialog dialog;
    QSignalSpy spy(&dialog, &KeyboardDialog::keyboardDataChanged);
    field(dialog, QStringLiteral("lineEdit_name"))->setText(QStringLiteral("kept"));
    // Set up before exec(), which does not return until the dialog closes; the callback clicks
    // Cancel from inside it.
    ModalDialog<KeyboardDialog> modal([](KeyboardDialog *shown) {
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("pushButton_cancel")), Qt::LeftButton);
    });
    dialog.exec();
    // Without this check the test would also pass if the callback had never run.
    QVERIFY(modal.seen());
    QCOMPARE(spy.size(), 0);
}

void TestKeyboardDialog::validatorAdmitsNumbersOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("decimal") << QStringLiteral("12.5") << int(QValidator::Acceptable);
    QTest::newRow("signed exponent") << QStringLiteral("-1.5E+3") << int(QValidator::Acceptable);
    QTest::newRow("leading point") << QStringLiteral(".5") << int(QValidator::Acceptable);
    QTest::newRow("trailing point") << QStringLiteral("5.") << int(QValidator::Acceptable);
    // Intermediate text may stay in the field while more is typed, so an unfinished number can
    // still be there when OK is clicked.
    QTest::newRow("lone sign") << QStringLiteral("+") << int(QValidator::Intermediate);
    QTest::newRow("open exponent") << QStringLiteral("2e") << int(QValidator::Intermediate);
    QTest::newRow("letters") << QStringLiteral("abc") << int(QValidator::Invalid);
    // The decimal separator is a point; a comma is rejected outright and not held as unfinished
    // input.
    QTest::newRow("comma") << QStringLiteral("1,5") << int(QValidator::Invalid);
    QTest::newRow("blank") << QStringLiteral("1 5") << int(QValidator::Invalid);
}

void TestKeyboardDialog::validatorAdmitsNumbersOnly()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    KeyboardDialog dialog;
    // The first and last band and one coordinate stand for the numeric fields of both tabs.
    for (const QString &name : {QStringLiteral("lineEdit_400nm"), QStringLiteral("lineEdit_710nm"),
                                QStringLiteral("lineEdit_position_3")}) {
        const QValidator *validator = field(dialog, name)->validator();
        QVERIFY2(validator, qPrintable(name));
        // validate() takes both arguments by non-const reference and may change them, so each
        // field gets a fresh copy with the cursor at the end.
        QString input = text;
        int position = input.size();
        QCOMPARE(int(validator->validate(input, position)), state);
    }
    // The name accepts free text, so it must have no validator at all.
    QVERIFY(!field(dialog, QStringLiteral("lineEdit_name"))->validator());
}

QTEST_MAIN(TestKeyboardDialog)
#include "TestKeyboardDialog.moc"
