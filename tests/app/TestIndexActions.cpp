/*
 * Triggers the colour-index actions of the main window and checks the number shown in the index
 * dialog, or the message box that takes its place. A test typically writes the colour system and
 * observer to the settings, puts records in the model shared by the whole process, picks a row and
 * triggers the action by its object name. Dialogs and message boxes are modal, so the helper that
 * reads or answers them has to be in place before the trigger. Model, folder and window are set up
 * afresh around each data row, since leftover records would change which record a row means.
 */
#include "ColorSystem.h"
#include "DatabaseFixture.h"
#include "IndexFormulas.h"
#include "Indice.h"
#include "MainWindow.h"
#include "MessageBoxFixture.h"
#include "ModalDialog.h"
#include "QualityControlEx.h"
#include "Settings.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using kq::model;

// model() hands out one object that outlives the single test, so it is emptied both before and
// after each one.
void resetModel()
{
    model().clear();
}

// A record with its three values under every illuminant (X, Y, Z or Y, x, y by the
// system) and the same X1, Y1, Z1, and a flat reflectance.
kq::SampleEx record(double first, double second, double third, double reflectance = 50.0)
{
    tx::sample values;
    // The arrays decay to pointers here, so the loop writes into values itself. Equal numbers in
    // all three make a test independent of the illuminant shown.
    for (double *results : {values.res1, values.res2, values.res3}) {
        results[0] = first;
        results[1] = second;
        results[2] = third;
    }
    values.X1 = first;
    values.Y1 = second;
    values.Z1 = third;
    std::fill(std::begin(values.reflectance), std::end(values.reflectance), reflectance);
    values.flag_spec = 1;
    return kq::SampleEx(QStringLiteral("entry"), values, kq::OriginMeasurement);
}

// Reflectance 10 + i in band i.
kq::SampleEx risingRecord()
{
    kq::SampleEx entry = record(80.0, 85.0, 90.0);
    // sample() gives access to the record's own data, so these writes change entry and not a copy.
    for (int band = 0; band < tx::bandCount; ++band)
        entry.sample().reflectance[band] = 10.0 + band;
    return entry;
}

// Observer 0 is the 2° one and 1 the 10° one. The QSettings destructor writes the values out, so
// they are in the INI file when this returns. The tests call it with the window already built and
// so rely on the actions reading the settings when they run.
void setColourSettings(int system, int observer = 0)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Cie/system"), system);
    settings.setValue(QStringLiteral("Observer/observer"), observer);
}

// The names are those of the QAction objects in the window, and findChild gives null for a name
// that no longer matches. IndexYID1925 has no case of its own and takes the default.
const char *actionOf(int kind)
{
    switch (kind) {
    case MainWindow::IndexR457: return "actionR457";
    case MainWindow::IndexWIE313: return "actionWIE_313";
    case MainWindow::IndexWICIE: return "actionWI_CIE";
    case MainWindow::IndexYI313: return "actionYI313";
    default: return "actionYI_D1925";
    }
}

} // namespace

// The colour-index actions on a model set up directly: every record carries the values
// the actions read, so the expected numbers follow from the published formulas alone.
class TestIndexActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row, and pairs a test with its table through
    // the _data suffix, so the two slots must be renamed together.
    void init();
    void cleanup();
    void indexDialogShowsTheValue_data();
    void indexDialogShowsTheValue();
    void cieWhitenessAgainstThePerfectWhite_data();
    void cieWhitenessAgainstThePerfectWhite();
    void cieWhitenessRangeOfUse_data();
    void cieWhitenessRangeOfUse();
    void warningsInsteadOfAnIndex_data();
    void warningsInsteadOfAnIndex();
    void w1AndY1OfTheStandard_data();
    void w1AndY1OfTheStandard();
    void chineseMessages();

private:
    // The index dialog's name and value texts after the action; empty when none opened.
    QPair<QString, QString> runIndexAction(int kind);

    // Members are destroyed in reverse order, window first, which is also the order cleanup keeps.
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_boxes;
    std::unique_ptr<MainWindow> m_window;
};

// The window comes last, when the model is empty, the current directory is the fixture's folder
// and message boxes are already being caught.
void TestIndexActions::init()
{
    resetModel();
    m_database = std::make_unique<DatabaseFixture>();
    QVERIFY(QDir::setCurrent(m_database->folder().path()));
    m_boxes = std::make_unique<MessageBoxFixture>();
    m_window = std::make_unique<MainWindow>();
}

void TestIndexActions::cleanup()
{
    m_window.reset();
    m_boxes.reset();
    // The process leaves the fixture's folder before the fixture goes, because Windows does not
    // delete a directory that is current.
    QDir::setCurrent(QDir::tempPath());
    m_database.reset();
    resetModel();
}

QPair<QString, QString> TestIndexActions::runIndexAction(int kind)
{
    QPair<QString, QString> shown;
    // The lambda writes to shown by reference while trigger() is still blocked in the dialog. The
    // helper is declared after shown and so is destroyed before it. If no dialog opens, both texts
    // stay empty, which is how the warning test recognises that case.
    ModalDialog<Indice> dialog([&shown](Indice *indice) {
        shown.first = indice->findChild<QLabel *>(QStringLiteral("label_indice_name"))->text();
        shown.second = indice->findChild<QLabel *>(QStringLiteral("label_indice_value"))->text();
    });
    m_window->findChild<QAction *>(QLatin1String(actionOf(kind)))->trigger();
    return shown;
}

void TestIndexActions::indexDialogShowsTheValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("system");
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The standard: X, Y, Z = 85, 90, 100 and 100 % reflectance; sample 0: 50 %; sample 1:
    // 10 + i % in band i.
    QTest::newRow("R457 of the standard at 100 %") << int(MainWindow::IndexR457) << 0 << true << 0 << 0
                                                 << "R457" << "100.0000";
    // Row 2 is sample 1, since the standard takes row 0. A weighted mean centred near 457 nm falls
    // at band 5.7, and with 10 + i in band i that gives about 15.7.
    QTest::newRow("R457 follows the clicked row") << int(MainWindow::IndexR457) << 0 << true << 2 << 0 << "R457"
                                                << "15.7144";
    QTest::newRow("R457 without a standard") << int(MainWindow::IndexR457) << 0 << false << 0 << 0 << "R457"
                                           << "50.0000";
    QTest::newRow("R457 of no row reads row 0") << int(MainWindow::IndexR457) << 0 << true << -1 << 0 << "R457"
                                              << "100.0000";
    // 3.388 · 100 - 3 · 90 = 68.8.
    QTest::newRow("WI E313") << int(MainWindow::IndexWIE313) << int(CieXyz) << true << 0 << 0 << "WIE313"
                             << "68.8000";
    // 100 (1 - 0.847 · 100 / 90) = 5.8889.
    QTest::newRow("YI E313") << int(MainWindow::IndexYI313) << int(CieXyz) << true << 0 << 0 << "YI313"
                             << "5.8889";
    // 100 (1.28 · 85 - 1.06 · 100) / 90 = 3.1111.
    QTest::newRow("YI D1925") << int(MainWindow::IndexYID1925) << int(CieXyz) << true << 0 << 0 << "YID1925"
                              << "3.1111";
    // Unlike R457, this index stays with the standard when another row is current; sample 1 would
    // give 10.3176.
    QTest::newRow("the standard, whichever row") << int(MainWindow::IndexYI313) << int(CieXyz) << true << 2 << 0
                                                 << "YI313" << "5.8889";
    // The standard's real values sit only in the third set here. Reading another set, all ones,
    // would give 3.388 - 3 = 0.3880.
    QTest::newRow("the illuminant shown") << int(MainWindow::IndexWIE313) << int(CieXyz) << true << 0 << 2
                                          << "WIE313" << "68.8000";
    // Without a standard the rows start at sample 0, so row 1 is sample 1.
    QTest::newRow("a sample without a standard") << int(MainWindow::IndexYID1925) << int(CieXyz) << false << 1
                                                 << 0 << "YID1925" << "8.2353";
}

void TestIndexActions::indexDialogShowsTheValue()
{
    QFETCH(int, kind);
    QFETCH(int, system);
    QFETCH(bool, withStandard);
    QFETCH(int, row);
    QFETCH(int, illuminant);
    QFETCH(QString, name);
    QFETCH(QString, value);
    setColourSettings(system);
    // Choosing the illuminant recomputes the list, so it comes before the records.
    model().setCheckedId(illuminant);
    if (withStandard) {
        // 85, 90, 100 under the illuminant shown, 1, 1, 1 under the others.
        kq::SampleEx standard = record(1.0, 1.0, 1.0, 100.0);
        // A reference, so the values of the chosen illuminant replace the ones inside the record
        // before it is appended.
        tx::sample &values = standard.sample();
        double *shown = illuminant == 0 ? values.res1 : illuminant == 1 ? values.res2 : values.res3;
        shown[0] = 85.0;
        shown[1] = 90.0;
        shown[2] = 100.0;
        model().standarSamples() << standard;
    }
    // Sample 1 has X, Y, Z = 80, 85, 90: YI D1925 = 100 (1.28 · 80 - 1.06 · 90) / 85.
    model().samples() << record(1.0, 1.0, 1.0, 50.0) << risingRecord();
    model().setCurrentRow(row);
    QCOMPARE(runIndexAction(kind), qMakePair(name, value));
    // A correct value is not enough: the action must not have warned as well.
    QVERIFY(m_boxes->seen().isEmpty());
}

void TestIndexActions::cieWhitenessAgainstThePerfectWhite_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("observer");
    QTest::newRow("A, 2°") << int(IlluminantA) << 0;
    QTest::newRow("D65, 10°") << int(IlluminantD65) << 1;
}

// W = Y + 800 (xn - x) + 1700 (yn - y): with x and y at fixed offsets from the white of the
// chosen illuminant W is 85 + 8 + 8.5 whatever that white is.
void TestIndexActions::cieWhitenessAgainstThePerfectWhite()
{
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    setColourSettings(CieYxy, observer);
    // The temporary QSettings is destroyed at the end of the statement, so the illuminant is in
    // the file before updateIlluminant() is called. The table read below then belongs to the
    // chosen illuminant and observer.
    QSettings(configFilePath(), QSettings::IniFormat).setValue(QStringLiteral("Illuminant/illuminant1"), illuminant);
    model().updateIlluminant();
    const tx::illuminant *table = model().illuminants().illuminant1();
    // The white's chromaticity is its share of the sum: xn = Xn / (Xn + Yn + Zn), and yn likewise.
    const double sum = table->Xn + table->Yn + table->Zn;
    const double xn = table->Xn / sum;
    const double yn = table->Yn / sum;
    model().standarSamples() << record(85.0, xn - 0.01, yn - 0.005);
    QCOMPARE(runIndexAction(MainWindow::IndexWICIE), qMakePair(QStringLiteral("WICIE"), QStringLiteral("101.5000")));

    // W = 90 - 800 · 0.1 = 10 lies below the lower limit of 40 and is shown as 0. Assigning to
    // first() keeps a single standard in the list.
    model().standarSamples().first() = record(90.0, xn + 0.1, yn);
    QCOMPARE(runIndexAction(MainWindow::IndexWICIE).second, QStringLiteral("0.0000"));
    // At the white point W = Y = 60, above the upper limit 5 · 60 - 280 = 20, so this is 0 too.
    model().standarSamples().first() = record(60.0, xn, yn);
    QCOMPARE(runIndexAction(MainWindow::IndexWICIE).second, QStringLiteral("0.0000"));
    // Without tristimulus values the index is 0 in any system, with no warning.
    setColourSettings(CieLab);
    // With non-zero values the action warns in CIE XYZ, so the check for missing values has to
    // precede the one for the system.
    model().standarSamples().first() = record(0.0, 0.0, 0.0);
    QCOMPARE(runIndexAction(MainWindow::IndexWICIE).second, QStringLiteral("0.0000"));
    QVERIFY(m_boxes->seen().isEmpty());
}

void TestIndexActions::cieWhitenessRangeOfUse_data()
{
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // Offsets that are exact in binary: 800 · 1/32 = 25.
    QTest::newRow("exactly 40") << 65.0 << 0.28125 << 40.0;
    // Both limits belong to the valid range. Here W = 64 - 25 = 39 misses only the lower one, as 5
    // · 64 - 280 = 40.
    QTest::newRow("just below 40") << 64.0 << 0.28125 << 0.0;
    QTest::newRow("at 5 Y - 280") << 70.0 << 0.25 << 70.0;
    // W = 69 is over 5 · 69 - 280 = 65, while at Y = 70 both sides are 70 and the value stands.
    QTest::newRow("above 5 Y - 280") << 69.0 << 0.25 << 0.0;
}

void TestIndexActions::cieWhitenessRangeOfUse()
{
    QFETCH(double, Y);
    QFETCH(double, x);
    QFETCH(double, expected);
    // x is the variable, y equals yn and drops out, and xn is 0.25, so W = Y - 800 (x - 0.25).
    QCOMPARE(whitenessCie(Y, x, 0.3, 0.25, 0.3), expected);
}

void TestIndexActions::warningsInsteadOfAnIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("observer");
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const QString noSample = QStringLiteral("Please choose the sample!!");
    // The loop reaches all five actions only while their enumerators are 0 to 4. WICIE is run in
    // CIE XYZ, the wrong system for it, and still has to ask for a sample: that check comes first.
    for (int kind = 0; kind < 5; ++kind)
        QTest::addRow("%s, empty list", actionOf(kind)) << kind << int(CieXyz) << 0 << false << 0 << 0 << noSample;
    QTest::newRow("row beyond the samples") << int(MainWindow::IndexYI313) << int(CieXyz) << 0 << false << 2 << 2
                                            << noSample;
    // With a standard row n is sample n - 1: row 3 is past two samples.
    QTest::newRow("R457 past the list") << int(MainWindow::IndexR457) << int(CieXyz) << 0 << true << 2 << 3
                                        << noSample;
    const QString xyzOnly = QStringLiteral("You should be in XYZ system - 2 observer");
    // The standard is present in these rows, so only the system or the observer can cause the
    // warning.
    QTest::newRow("WIE313 in CIE Lab") << int(MainWindow::IndexWIE313) << int(CieLab) << 0 << true << 0 << 0 << xyzOnly;
    QTest::newRow("YI313 with 10°") << int(MainWindow::IndexYI313) << int(CieXyz) << 1 << true << 0 << 0 << xyzOnly;
    QTest::newRow("YID1925 in CIE Yxy") << int(MainWindow::IndexYID1925) << int(CieYxy) << 0 << true << 0 << 0
                                        << xyzOnly;
    QTest::newRow("WICIE in CIE XYZ") << int(MainWindow::IndexWICIE) << int(CieXyz) << 0 << true << 0 << 0
                                      << QStringLiteral("Please choose Yxy system!");
}

void TestIndexActions::warningsInsteadOfAnIndex()
{
    QFETCH(int, kind);
    QFETCH(int, system);
    QFETCH(int, observer);
    QFETCH(bool, withStandard);
    QFETCH(int, sampleCount);
    QFETCH(int, row);
    QFETCH(QString, text);
    setColourSettings(system, observer);
    if (withStandard)
        model().standarSamples() << record(85.0, 90.0, 100.0);
    for (int i = 0; i < sampleCount; ++i)
        model().samples() << record(80.0, 85.0, 90.0);
    model().setCurrentRow(row);
    // Registered before the trigger, because the box blocks the action until it is answered.
    m_boxes->expect(QMessageBox::Ok);
    // The outer parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    QCOMPARE(runIndexAction(kind), (QPair<QString, QString>()));
    QCOMPARE(m_boxes->seen().size(), 1);
    const SeenMessageBox &box = m_boxes->seen().first();
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, text);
    QVERIFY(box.hasParent);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestIndexActions::w1AndY1OfTheStandard_data()
{
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<QString>("text");
    // The box opens even without a standard, and each index then reads 1. The blank before each
    // line break is part of the compared text.
    QTest::newRow("no standard") << false << QStringLiteral("W1 Berger = 1 \r\nW1 Stensby = 1 \r\nY1 = 1");
    // 100 + 3.402·100 - 3.897·100; (55.251 - 63.5 + 19.297)·100 / 10; (107.4 - 94.83)·100 / 100.
    QTest::newRow("X = Y = Z = 100") << true << QStringLiteral("W1 Berger = 50.5 \r\nW1 Stensby = 110.48 \r\nY1 = 12.57");
}

void TestIndexActions::w1AndY1OfTheStandard()
{
    QFETCH(bool, withStandard);
    QFETCH(QString, text);
    if (withStandard)
        model().standarSamples() << record(100.0, 100.0, 100.0);
    m_boxes->expect(QMessageBox::Ok);
    m_window->findChild<QAction *>(QStringLiteral("action_calculate_W1_and_Y1"))->trigger();
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("indexes"));
    QCOMPARE(m_boxes->seen().first().text, text);
    QVERIFY(m_boxes->seen().first().hasParent);
}

void TestIndexActions::chineseMessages()
{
    // init has built a window before the language changes, so a new one is made afterwards. The
    // explicit reset destroys the old window first; assignment alone would have both alive for a
    // moment.
    m_window.reset();
    setLanguageType(1);
    m_window = std::make_unique<MainWindow>();
    // One expectation for each of the two boxes, in the order they appear.
    m_boxes->expect(QMessageBox::Ok);
    m_boxes->expect(QMessageBox::Ok);
    m_window->findChild<QAction *>(QStringLiteral("actionYI313"))->trigger();
    m_window->findChild<QAction *>(QStringLiteral("action_calculate_W1_and_Y1"))->trigger();
    QCOMPARE(m_boxes->seen().size(), 2);
    QCOMPARE(m_boxes->seen()[0].title, QStringLiteral("警告"));
    QCOMPARE(m_boxes->seen()[0].text, QStringLiteral("请选择样本！"));
    QCOMPARE(m_boxes->seen()[1].title, QStringLiteral("指标"));
}

// QTEST_MAIN supplies main() with an application object. The moc output is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestIndexActions)
#include "TestIndexActions.moc"
