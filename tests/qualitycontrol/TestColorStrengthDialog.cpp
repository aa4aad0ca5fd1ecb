/*
 * Exercises ColorStrengthDialog through its widgets and checks the report it writes, the message
 * boxes it raises and the texts and colours it shows. The save tests put a standard and samples
 * into the global kq::model(), build the dialog, tell the chooser and message box fixtures what to
 * expect, click Save and then read what the fixtures recorded and what is on disk. The order
 * matters: the expectations have to be in place before the click, because the click runs the whole
 * save. The model outlives a single test, so init and cleanup both empty it.
 */
#include "AppFolderFixture.h"
#include "ColorStrengthDialog.h"
#include "FileChooserFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace {

// Even indexes (400, 420 nm and so on) get the first value and odd indexes (410, 430 nm) the
// second, both in percent. Two different values let a test tell a per-band result from an average.
kq::SampleEx entryWithBands(const QString &name, double even, double odd, qint32 colour = 0)
{
    tx::sample record;
    for (int i = 0; i < tx::bandCount; ++i)
        record.reflectance[i] = i % 2 == 0 ? even : odd;
    // Marks the record as carrying a spectrum; with 0 here the dialog refuses to save, whatever
    // the reflectances hold.
    record.flag_spec = 1;
    record.visible = 1;
    // Red is in the lowest byte, so 0x00445566 would show as #665544.
    record.rgb1 = colour;
    return kq::SampleEx(name, record, kq::OriginMeasurement);
}

// With one level in all bands, the strength is the same in each band and the apparent strength
// equals it, which keeps the expected numbers simple.
kq::SampleEx flatEntry(const QString &name, double level, qint32 colour = 0)
{
    return entryWithBands(name, level, level, colour);
}

// Builds the exact report text. The band values repeat in turn, so one value fills every line,
// while two values put the first at 400 nm and the second at 410 nm. The list must hold at least
// one value, because its size is the divisor. The last line has no line end.
QString expectedFile(const QStringList &bandValues, const QString &apparent)
{
    QString text = QStringLiteral("[Color strength]\r\n");
    // Index 0 is 400 nm and each step adds 10 nm, so index 31 is 710 nm.
    for (int i = 0; i < tx::bandCount; ++i)
        text += QStringLiteral("%1nm = %2\r\n").arg(400 + 10 * i).arg(bandValues.at(i % bandValues.size()));
    return text + QStringLiteral("[Apparent Strength]\r\nApparent Strength = ") + apparent;
}

// Searching by object name keeps the tests independent of the captions, which change with the
// language.
QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot of
// the same name, and init and cleanup run around every row, not just once per slot.
class TestColorStrengthDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveWritesBandStrengths_data();
    void saveWritesBandStrengths();
    void fileChooserIsAskedAsDocumented();
    void cancelledChooserWritesNothing();
    void failedWriteWarns();
    void unusableBandIsRefused_data();
    void unusableBandIsRefused();
    void saveReadsModelWhenPressed();
    void formShowsStandardSamplesAndBands();
    void cancelClosesTheDialog();
    void textsAreTranslated_data();
    void textsAreTranslated();

private:
    // Sets the path that the next save request receives. An empty string plays a user who cancels.
    void answerWith(const QString &path) { m_chooser->expectSave(path); }

    // The three fixtures are rebuilt for every row, so what they have seen starts from nothing and
    // a size of 1 means one event in this row.
    std::unique_ptr<AppFolderFixture> m_folder;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    std::unique_ptr<FileChooserFixture> m_chooser;
};

void TestColorStrengthDialog::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
    m_chooser = std::make_unique<FileChooserFixture>();
    // Tests take the first standard from the model, so an entry left over from an earlier row
    // would be measured instead of the new one.
    kq::model().clear();
}

// Qt Test calls this after a failed row too, so a test that stops halfway still leaves no entries
// behind. The folder is released last, once the other fixtures are gone and the model is empty.
void TestColorStrengthDialog::cleanup()
{
    m_chooser.reset();
    m_boxes.reset();
    kq::model().clear();
    m_folder.reset();
}

void TestColorStrengthDialog::saveWritesBandStrengths_data()
{
    // Reflectances are in percent. The bands column holds the values to repeat over the report,
    // and apparent holds the single figure for its last line and for the message box.
    QTest::addColumn<double>("standard");
    QTest::addColumn<double>("sampleEven");
    QTest::addColumn<double>("sampleOdd");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<QString>("apparent");

    // K/S = (1 - R)^2 / 2R: 0.25 at 50 %, 0.45 at 40 %, 0.336111 at 45 %, 0.133333 at 60 %.
    QTest::newRow("40 % against 50 %") << 50.0 << 40.0 << 40.0 << QStringList{"180"} << "180";
    QTest::newRow("same as the standard") << 50.0 << 50.0 << 50.0 << QStringList{"100"} << "100";
    // 0.336111 / 0.25 is 1.34444, written as 134.444: the output keeps six significant digits.
    QTest::newRow("45 % against 50 %") << 50.0 << 45.0 << 45.0 << QStringList{"134.444"} << "134.444";
    // Even bands give 0.45 / 0.25 = 180 % and odd bands 0.133333 / 0.25 = 53.3333 %. Half the
    // bands have each value, so the apparent strength is (180 + 53.3333) / 2 = 116.667.
    QTest::newRow("bands alternate") << 50.0 << 40.0 << 60.0 << QStringList{"180", "53.3333"} << "116.667";
}

void TestColorStrengthDialog::saveWritesBandStrengths()
{
    QFETCH(double, standard);
    QFETCH(double, sampleEven);
    QFETCH(double, sampleOdd);
    QFETCH(QStringList, bands);
    QFETCH(QString, apparent);

    kq::model().standarSamples() << flatEntry(QStringLiteral("std"), standard);
    // The 20 % entry comes first as a decoy. Its K/S is 1.6, which would give 640, so a dialog
    // that ignored the combo box selection would fail in every row.
    kq::model().samples() << flatEntry(QStringLiteral("other"), 20)
                       << entryWithBands(QStringLiteral("lot"), sampleEven, sampleOdd);
    ColorStrengthDialog dialog;
    dialog.setStandard(kq::model().standarSamples().first());
    dialog.setSamples(kq::model().samples());
    dialog.findChild<QComboBox *>(QStringLiteral("comboBox_sample"))->setCurrentIndex(1);
    const QString path = m_folder->filePath(QStringLiteral("strength.txt"));
    // The target already exists and is longer than the report, so any old bytes left after the new
    // text would show up in the comparison.
    QVERIFY(m_folder->writeFile(QStringLiteral("strength.txt"), QByteArray(5000, 'x')));
    answerWith(path);

    // The message box opens inside the click, so the fixture has to be told about it first.
    m_boxes->expect();
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Information"));
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Apparent Strength = ") + apparent);

    QFile file(path);
    // Opened without the Text flag, so the \r\n line ends are compared as they are on disk.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expectedFile(bands, apparent));
}

void TestColorStrengthDialog::fileChooserIsAskedAsDocumented()
{
    kq::model().standarSamples() << flatEntry(QStringLiteral("std"), 50);
    kq::model().samples() << flatEntry(QStringLiteral("lot"), 40);
    ColorStrengthDialog dialog;
    dialog.setSamples(kq::model().samples());
    // The empty answer ends the save right after the question, leaving just the request to
    // examine.
    answerWith(QString());
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_chooser->seen().size(), 1);
    const FileChooser::Request asked = m_chooser->seen().first();
    QCOMPARE(asked.mode, FileChooser::Mode::Save);
    QCOMPARE(asked.parent, &dialog);
    QCOMPARE(asked.caption, QStringLiteral("save file"));
    // Compared as text, including the lower-case folder name; the folder itself need not exist.
    QCOMPARE(asked.folder, QDir::homePath() + QStringLiteral("/desktop"));
    QCOMPARE(asked.filter, QStringLiteral("*.txt"));
}

void TestColorStrengthDialog::cancelledChooserWritesNothing()
{
    kq::model().standarSamples() << flatEntry(QStringLiteral("std"), 50);
    kq::model().samples() << flatEntry(QStringLiteral("lot"), 40);
    ColorStrengthDialog dialog;
    dialog.setSamples(kq::model().samples());
    answerWith(QString());
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    // Proves that the click got as far as the chooser. Without this, the two checks below would
    // also pass for a button that did nothing.
    QCOMPARE(m_chooser->seen().size(), 1);
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files).isEmpty());
    QVERIFY(m_boxes->seen().isEmpty());
}

void TestColorStrengthDialog::failedWriteWarns()
{
    kq::model().standarSamples() << flatEntry(QStringLiteral("std"), 50);
    kq::model().samples() << flatEntry(QStringLiteral("lot"), 40);
    ColorStrengthDialog dialog;
    dialog.setSamples(kq::model().samples());
    // The subfolder is never created, and opening a file does not create its parent folders, so
    // the write fails on any platform without changing permissions.
    const QString path = m_folder->filePath(QStringLiteral("missing/strength.txt"));
    answerWith(path);

    m_boxes->expect();
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    // Just the beginning is fixed: the message must give the path, and whatever follows it is left
    // open.
    QVERIFY2(m_boxes->seen().first().text.startsWith(QStringLiteral("The file could not be saved:\r\n") + path),
             qPrintable(m_boxes->seen().first().text));
    QVERIFY(!QFile::exists(path));
}

void TestColorStrengthDialog::unusableBandIsRefused_data()
{
    // A band index of -1 leaves that side at its flat level, 50 % for the standard and 40 % for
    // the sample. The last column is the wavelength the warning must name, for example index 5 for
    // 450 nm.
    QTest::addColumn<int>("standardBand");
    QTest::addColumn<double>("standardValue");
    QTest::addColumn<int>("sampleBand");
    QTest::addColumn<double>("sampleValue");
    QTest::addColumn<bool>("sampleHasSpectrum");
    QTest::addColumn<QString>("band");

    QTest::newRow("standard at 0 %") << 5 << 0.0 << -1 << 0.0 << true << "450 nm";
    QTest::newRow("standard at 100 %") << 31 << 100.0 << -1 << 0.0 << true << "710 nm";
    // K/S is 0 at 100 %, so the division would work and report a strength of 0 that looks real.
    QTest::newRow("sample at 100 %, a false 0") << -1 << 0.0 << 0 << 100.0 << true << "400 nm";
    // At 100.5 % the formula still gives a tiny positive number, about 0.0000124, so the
    // reflectance itself has to be checked and not just the result.
    QTest::newRow("sample above 100 %") << -1 << 0.0 << 7 << 100.5 << true << "470 nm";
    // The bands still hold 40 %, yet the cleared spectrum flag makes them unusable, and the first
    // band is the one named.
    QTest::newRow("sample typed as coordinates") << -1 << 0.0 << -1 << 0.0 << false << "400 nm";
}

// K/S is infinite at 0 % and 0 at 100 %: such a band gives no number, only the warning.
void TestColorStrengthDialog::unusableBandIsRefused()
{
    QFETCH(int, standardBand);
    QFETCH(double, standardValue);
    QFETCH(int, sampleBand);
    QFETCH(double, sampleValue);
    QFETCH(bool, sampleHasSpectrum);
    QFETCH(QString, band);
    kq::SampleEx standard = flatEntry(QStringLiteral("std"), 50);
    kq::SampleEx sample = flatEntry(QStringLiteral("lot"), 40);
    if (standardBand >= 0)
        standard.sample().reflectance[standardBand] = standardValue;
    if (sampleBand >= 0)
        sample.sample().reflectance[sampleBand] = sampleValue;
    if (!sampleHasSpectrum)
        sample.sample().flag_spec = 0;
    kq::model().standarSamples() << standard;
    kq::model().samples() << sample;
    ColorStrengthDialog dialog;
    // No standard is handed to the dialog here, so the rows with a bad standard also show that
    // saving takes it from the model.
    dialog.setSamples(kq::model().samples());
    const QString path = m_folder->filePath(QStringLiteral("strength.txt"));
    // A usable path is on offer, so a dialog that saved in spite of the bad band would leave a
    // file for the last check to find.
    answerWith(path);

    m_boxes->expect();
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Warning"));
    QVERIFY2(m_boxes->seen().first().text.contains(band), qPrintable(m_boxes->seen().first().text));
    QVERIFY(!m_boxes->seen().first().text.contains(QStringLiteral("Apparent")));
    QVERIFY(!QFile::exists(path));
}

// The dialog is filled with 70 % against 70 %, then both model entries are replaced. Saving from
// copies taken earlier would give 100; 180 shows that the values are read at the click.
void TestColorStrengthDialog::saveReadsModelWhenPressed()
{
    kq::model().standarSamples() << flatEntry(QStringLiteral("std"), 70);
    kq::model().samples() << flatEntry(QStringLiteral("lot"), 70);
    ColorStrengthDialog dialog;
    dialog.setStandard(kq::model().standarSamples().first());
    dialog.setSamples(kq::model().samples());
    kq::model().standarSamples()[0] = flatEntry(QStringLiteral("std"), 50);
    kq::model().samples()[0] = flatEntry(QStringLiteral("lot"), 40);
    answerWith(m_folder->filePath(QStringLiteral("s.txt")));
    m_boxes->expect();
    QTest::mouseClick(button(dialog, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Apparent Strength = 180"));
}

void TestColorStrengthDialog::formShowsStandardSamplesAndBands()
{
    // The id is 1 while the dialog is built and 0 before it is filled. The expected colours all
    // come from rgb2, so the dialog has to keep the id it found when it was constructed.
    kq::model().setCheckedId(1);
    kq::SampleEx standard = flatEntry(QStringLiteral("<b>std</b>"), 50);
    standard.sample().rgb2 = 0x000000ff; // red
    kq::SampleEx named = flatEntry(QStringLiteral("lot 1"), 40);
    named.sample().rgb2 = 0x00ff0000; // blue
    // The empty name makes the dialog fall back to a colour code. The rgb1 value is a decoy that
    // would appear as #665544.
    kq::SampleEx unnamed = flatEntry(QString(), 40, 0x00445566);
    unnamed.sample().rgb2 = 0x00563412;

    ColorStrengthDialog dialog;
    kq::model().setCheckedId(0);
    dialog.setStandard(standard);
    dialog.setSamples({named, unnamed});

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Color strength"));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), QSize(220, 180));
    QCOMPARE(dialog.maximumSize(), QSize(220, 180));
    auto *from = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_from"));
    auto *to = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_to"));
    QCOMPARE(from->count(), 32);
    QCOMPARE(to->count(), 32);
    QCOMPARE(from->currentText(), QStringLiteral("400 nm"));
    QCOMPARE(to->currentText(), QStringLiteral("710 nm"));
    QCOMPARE(from->itemText(11), QStringLiteral("510 nm"));

    auto *samples = dialog.findChild<QComboBox *>(QStringLiteral("comboBox_sample"));
    QCOMPARE(samples->count(), 2);
    QCOMPARE(samples->itemText(0), QStringLiteral("lot 1"));
    QCOMPARE(samples->itemText(1), QStringLiteral("#123456"));
    QCOMPARE(samples->itemIcon(0).availableSizes(), QList<QSize>{QSize(24, 24)});
    // One icon is probed at its centre and the other at its corner, so the fill has to reach the
    // edge.
    QCOMPARE(samples->itemIcon(0).pixmap(24, 24).toImage().pixelColor(12, 12), QColor(0, 0, 255));
    QCOMPARE(samples->itemIcon(1).pixmap(24, 24).toImage().pixelColor(0, 0), QColor(0x12, 0x34, 0x56));

    auto *standardWidget = dialog.findChild<QWidget *>(QStringLiteral("widget_standar"));
    QVERIFY(standardWidget->autoFillBackground());
    QCOMPARE(standardWidget->backgroundRole(), QPalette::Base);
    // The inactive group is checked because the colour must stay when the window does not have the
    // focus.
    QCOMPARE(standardWidget->palette().color(QPalette::Inactive, QPalette::Base), QColor(255, 0, 0));
    // Grabbing renders the widget without the dialog ever being shown.
    QCOMPARE(standardWidget->grab().toImage().pixelColor(2, 2), QColor(255, 0, 0));
    // The name is data: it shows as typed, not as bold text.
    QTextDocument shown;
    // Runs the tool tip through the rich text parser. A name that was not escaped would come back
    // as plain std, without its tags.
    shown.setHtml(standardWidget->toolTip());
    QCOMPARE(shown.toPlainText(), QStringLiteral("<b>std</b>"));
}

void TestColorStrengthDialog::cancelClosesTheDialog()
{
    ColorStrengthDialog dialog;
    // A dialog that was never shown is already invisible, so it has to be on screen for the final
    // check to mean anything.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(button(dialog, "pushButton_cancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestColorStrengthDialog::textsAreTranslated_data()
{
    QTest::addColumn<QString>("translation");
    // The order must match the list read from the widgets below: title, group box, four labels,
    // then the two buttons.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << ":/Language/Tintrix_en.qm"
                             << QStringList{"Color strength", "Visualisation", "Standard", "Sample", "From", "To",
                                            "Save", "Cancel"};
    QTest::newRow("Chinese") << ":/Language/Tintrix_zh.qm"
                             << QStringList{"颜色强度", "可视化", "标样", "试样", "从", "到", "保存", "取消"};
}

void TestColorStrengthDialog::textsAreTranslated()
{
    QFETCH(QString, translation);
    QFETCH(QStringList, texts);
    QTranslator translator;
    QVERIFY(translator.load(translation));
    // Installed before the dialog is constructed, so that its texts are looked up in this
    // translation.
    QCoreApplication::installTranslator(&translator);
    ColorStrengthDialog dialog;
    const QStringList shown{dialog.windowTitle(),
                            dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->title(),
                            dialog.findChild<QLabel *>(QStringLiteral("label_standar"))->text(),
                            dialog.findChild<QLabel *>(QStringLiteral("label_sample"))->text(),
                            dialog.findChild<QLabel *>(QStringLiteral("label_from"))->text(),
                            dialog.findChild<QLabel *>(QStringLiteral("label_to"))->text(),
                            button(dialog, "pushButton_save")->text(),
                            button(dialog, "pushButton_cancel")->text()};
    // Removed before the comparison, because a failing QCOMPARE leaves the function at once.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, texts);
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestColorStrengthDialog)
#include "TestColorStrengthDialog.moc"
