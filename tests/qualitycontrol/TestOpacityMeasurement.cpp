/*
 * Runs the opacity measurement the way a user does, by clicking table rows in the QualityControl
 * window while the OpacityCalculate dialog shows the progress. The step is kept in the shared
 * kq::model(): 1 waits for the white background, 2 for the black one and 3 means done. The opacity
 * is the black background's Y as a percentage of the white one's, shown with four decimals. A test
 * that clicks needs openWindow() first, then entries in the model, then OpacityCalculate::start(),
 * because starting sets the step back to 1.
 */
#include "ColorFixtures.h"
#include "MessageBoxFixture.h"
#include "OpacityCalculate.h"
#include "QualityControl.h"
#include "QualityListFixture.h"
#include "Settings.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

const int nameColumn = 2;

// The tristimulus values are all above 0, so a refusal of this entry comes from the missing
// spectrum and not from Y = 0.
kq::SampleEx withoutSpectrum(const QString &name)
{
    tx::sample record = colorFixtures::withTristimulus(40.0, 42.0, 45.0);
    record.visible = 1;
    return kq::SampleEx(name, record, kq::OriginNone);
}

} // namespace

class TestOpacityMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blackOverWhiteGivesTheOpacity_data();
    void blackOverWhiteGivesTheOpacity();
    void dialogFollowsTheSteps();
    void resultIgnoresTheShownIlluminant();
    void unusableEntriesAreRefused_data();
    void unusableEntriesAreRefused();
    void startOpensAFreeStandingDialog();
    void closedDialogIsDeletedAndTheMeasurementGoesOn();

private:
    void openWindow();
    void clickRow(int row);
    // Empty as long as there is no result.
    QString shownOpacity() const { return label("label_opacity_value")->text(); }
    QLabel *label(const char *name) const { return m_dialog->findChild<QLabel *>(QLatin1String(name)); }

    std::unique_ptr<QualityListFixture> m_list;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    std::unique_ptr<QualityControl> m_window;
    // The dialog deletes itself when closed. QPointer turns null then, so cleanup() cannot delete
    // it twice.
    QPointer<OpacityCalculate> m_dialog;
};

// The window is left to openWindow(), since one test starts the dialog without it.
void TestOpacityMeasurement::init()
{
    m_list = std::make_unique<QualityListFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
}

// The dialog has no parent that would delete it, so it is deleted here, before the window and the
// fixtures. Deleting a null pointer does nothing.
void TestOpacityMeasurement::cleanup()
{
    delete m_dialog.data();
    m_window.reset();
    m_boxes.reset();
    m_list.reset();
}

// Waits until the window is exposed, because clickRow() needs cells that are laid out. A failed
// QVERIFY leaves this helper but not the calling test.
void TestOpacityMeasurement::openWindow()
{
    m_window = std::make_unique<QualityControl>(nullptr);
    m_window->setHeaderLabels(sampleTableHeaderLabels());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestOpacityMeasurement::clickRow(int row)
{
    auto *table = m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the table itself.
    const QRect cell = table->visualRect(table->model()->index(row, nameColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestOpacityMeasurement::blackOverWhiteGivesTheOpacity_data()
{
    QTest::addColumn<bool>("hasStandard");
    QTest::addColumn<int>("whiteRow");
    QTest::addColumn<int>("blackRow");
    QTest::addColumn<QString>("opacity");

    // Rows: 80 % white background, 72 % black background, 36 % black background.
    QTest::newRow("white then black") << false << 0 << 1 << "90.0000";
    // The result is 100 times black Y over white Y: 72 / 80 gives 90, 72 / 72 gives 100 and 36 /
    // 72 gives 50.
    QTest::newRow("the same row twice") << false << 1 << 1 << "100.0000";
    QTest::newRow("half as light") << false << 1 << 2 << "50.0000";
    QTest::newRow("standard row as the white background") << true << 0 << 1 << "90.0000";
}

void TestOpacityMeasurement::blackOverWhiteGivesTheOpacity()
{
    QFETCH(bool, hasStandard);
    QFETCH(int, whiteRow);
    QFETCH(int, blackRow);
    QFETCH(QString, opacity);
    openWindow();
    kq::QualityControlEx &model = kq::model();
    // Either way the white entry is in row 0, so black and grey keep rows 1 and 2.
    if (hasStandard)
        model.setStandarSample(QualityListFixture::flatEntry(QStringLiteral("white"), 80.0));
    else
        model.addSample(QualityListFixture::flatEntry(QStringLiteral("white"), 80.0));
    model.addSamples({QualityListFixture::flatEntry(QStringLiteral("black"), 72.0),
                      QualityListFixture::flatEntry(QStringLiteral("grey"), 36.0)});
    m_dialog = OpacityCalculate::start();
    clickRow(whiteRow);
    clickRow(blackRow);
    QCOMPARE(model.opacityState(), 3);
    QCOMPARE(shownOpacity(), opacity);
    // A third click is no step: the result stays.
    clickRow(2);
    QCOMPARE(shownOpacity(), opacity);
}

void TestOpacityMeasurement::dialogFollowsTheSteps()
{
    openWindow();
    kq::model().addSamples({QualityListFixture::flatEntry(QStringLiteral("white"), 80.0),
                                            QualityListFixture::flatEntry(QStringLiteral("black"), 72.0)});
    m_dialog = OpacityCalculate::start();
    // The enabled label marks the measurement that is awaited; once both are taken, neither is
    // enabled.
    QVERIFY(label("label_opacity_first")->isEnabled());
    QVERIFY(!label("label_opacity_second")->isEnabled());
    QCOMPARE(shownOpacity(), QString());
    clickRow(0);
    QVERIFY(!label("label_opacity_first")->isEnabled());
    QVERIFY(label("label_opacity_second")->isEnabled());
    QCOMPARE(shownOpacity(), QString());
    // The first click keeps the Y1 of the clicked entry as the reference for the second.
    QCOMPARE(kq::model().opacityReference(),
             kq::model().samples().at(0).sample().Y1);
    clickRow(1);
    QVERIFY(!label("label_opacity_first")->isEnabled());
    QVERIFY(!label("label_opacity_second")->isEnabled());
    QCOMPARE(shownOpacity(), QStringLiteral("90.0000"));
    // Steps the dialog does not know change nothing but the value.
    m_dialog->updateProcess(7);
    QVERIFY(!label("label_opacity_second")->isEnabled());
    // The unknown step has cleared the 90.0000 shown before.
    QCOMPARE(shownOpacity(), QString());
}

// Y is always taken under the first quality-control illuminant.
void TestOpacityMeasurement::resultIgnoresTheShownIlluminant()
{
    // The two illuminants differ and the spectra below are not flat. Flat entries would give the
    // same ratio under any light, so they could not show which illuminant was used.
    m_list->setSetting(QStringLiteral("Illuminant/illuminant1"), IlluminantD65);
    m_list->setSetting(QStringLiteral("Illuminant/illuminant3"), IlluminantA);
    openWindow();
    kq::model().addSamples(
        {kq::SampleEx(QStringLiteral("white"), colorFixtures::withSpectrum(colorFixtures::peakedSpectrum),
                      kq::OriginNone),
         kq::SampleEx(QStringLiteral("black"), colorFixtures::withSpectrum(colorFixtures::shiftedSpectrum),
                      kq::OriginNone)});
    QStringList results;
    for (const char *button : {"radioButton_illuminant_1", "radioButton_illuminant_3"}) {
        QTest::mouseClick(m_window->findChild<QRadioButton *>(QLatin1String(button)), Qt::LeftButton);
        // On the first pass there is no dialog yet and this does nothing. On the second it removes
        // the finished one before a new start.
        delete m_dialog.data();
        m_dialog = OpacityCalculate::start();
        clickRow(0);
        clickRow(1);
        results << shownOpacity();
    }
    // The third button has id 2, which proves that the second pass ran with the other illuminant
    // shown.
    QCOMPARE(kq::model().checkedId(), 2);
    QCOMPARE(results.at(1), results.at(0));
    // Rules out that the results agree merely because both clicks took the same Y.
    QVERIFY(results.at(0) != QStringLiteral("100.0000"));
}

void TestOpacityMeasurement::unusableEntriesAreRefused_data()
{
    QTest::addColumn<int>("stateBefore");
    QTest::addColumn<bool>("hasSpectrum");
    QTest::addColumn<QString>("message");

    const QString noSpectrum = QStringLiteral("This entry has no spectrum: click a measured entry.");
    QTest::newRow("white background without a spectrum") << 1 << false << noSpectrum;
    QTest::newRow("black background without a spectrum") << 2 << false << noSpectrum;
    // Only the white background is tried with Y = 0, since it is the divisor.
    QTest::newRow("white background with Y = 0")
        << 1 << true << "The white background measurement must have a Y above 0.";
}

// An entry that cannot give a finite opacity is refused and the step stays.
void TestOpacityMeasurement::unusableEntriesAreRefused()
{
    QFETCH(int, stateBefore);
    QFETCH(bool, hasSpectrum);
    QFETCH(QString, message);
    openWindow();
    kq::QualityControlEx &model = kq::model();
    // Row 0 is a usable white entry and row 1 is the one to be refused.
    model.addSamples({QualityListFixture::flatEntry(QStringLiteral("white"), 80.0),
                      hasSpectrum ? QualityListFixture::flatEntry(QStringLiteral("unlit"), 0.0)
                                  : withoutSpectrum(QStringLiteral("typed"))});
    m_dialog = OpacityCalculate::start();
    // To get to step 2, the usable entry is first taken as the white background.
    if (stateBefore == 2)
        clickRow(0);
    // Kept to show that the refused click does not overwrite the reference.
    const double reference = model.opacityReference();
    // Announced before the click, because the message box appears during it.
    m_boxes->expect();
    clickRow(1);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().at(0).text, message);
    QCOMPARE(model.opacityState(), stateBefore);
    QCOMPARE(model.opacityReference(), reference);
    QCOMPARE(shownOpacity(), QString());

    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/Language/Tintrix_zh.qm")));
    // translate() gives an empty string for an unknown text, so rewording a message without
    // updating the Chinese translation fails here. The context must be the class name under which
    // the message is translated.
    QVERIFY(!chinese.translate("QualityControl", qPrintable(message)).isEmpty());
}

void TestOpacityMeasurement::startOpensAFreeStandingDialog()
{
    // Stands for a measurement finished earlier, which start() must not carry over.
    kq::model().setOpacityState(3);
    m_dialog = OpacityCalculate::start();
    QCOMPARE(kq::model().opacityState(), 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->parentWidget());
    QVERIFY(m_dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // A modal dialog would block the clicks on the table that the measurement depends on.
    QVERIFY(!m_dialog->isModal());
    // Without this attribute an open dialog does not keep the application running after its last
    // main window has closed.
    QVERIFY(!m_dialog->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Opacity"));
}

void TestOpacityMeasurement::closedDialogIsDeletedAndTheMeasurementGoesOn()
{
    openWindow();
    kq::model().addSamples({QualityListFixture::flatEntry(QStringLiteral("white"), 80.0),
                                            QualityListFixture::flatEntry(QStringLiteral("black"), 72.0)});
    m_dialog = OpacityCalculate::start();
    clickRow(0);
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("pushButton_OK")), Qt::LeftButton);
    // The deletion happens after the click returns, so the event loop has to run until the pointer
    // is null.
    QTRY_VERIFY(m_dialog.isNull());
    // The step is in the model and not in the dialog, so the second click still completes the
    // measurement.
    clickRow(1);
    QCOMPARE(kq::model().opacityState(), 3);
}

QTEST_MAIN(TestOpacityMeasurement)
#include "TestOpacityMeasurement.moc"
