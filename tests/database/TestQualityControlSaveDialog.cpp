/*
 * Saves samples and standards from the shared model through QualityControlSaveDialog and reads the
 * rows back with SQL. init() puts three samples into model() and a few numbered rows into the
 * database, against which later numbers and counts are checked. A test then chooses kind, rows and
 * file, announces the expected message box and clicks save. A successful save appends rows after
 * the file's highest number and emits updateDb once; a refused or failed one must leave the tables
 * and that signal untouched.
 */
#include "DatabaseFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "QualityControlSaveDialog.h"
#include "TxSql.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Lets the row selections travel through addColumn and QFETCH as a meta type.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

using kq::model;

// Reflectances with more digits than six, so that rounding on the way would show.
QVector<double> spectrum(double first)
{
    QVector<double> values;
    // For first 10, band 0 is 10.123456789; cut to six digits it would be 10.1235, which the
    // comparisons with the stored values would notice.
    for (int band = 0; band < tx::bandCount; ++band)
        values << first + band + 0.123456789;
    return values;
}

QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// The save dialog of the quality-control list: what it lists, the numbers and columns of
// the rows it stores, and that a failed save stores nothing.
class TestQualityControlSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithoutKind();
    void kindListsItsEntries_data();
    void kindListsItsEntries();
    void numbersStartAtOneAndGoOn();
    void numbersFollowFilesHighest();
    void unnamedSampleStoredUnderColourName();
    void standardStored();
    void refusals_data();
    void refusals();
    void failedInsertStoresNothing();
    void storedValuesRefused_data();
    void storedValuesRefused();
    void closedConnectionReopensOnItsFile();
    void cancelCloses();

private:
    QListWidget *list(QualityControlSaveDialog &dialog);
    void choose(QualityControlSaveDialog &dialog, int kind, const QVector<int> &rows, const QString &file);
    void save(QualityControlSaveDialog &dialog);
    // Rows come ordered by number, with the columns at fixed places: 0 number, 1 name, 2
    // modemesure, 3 uv, then ref400, ref550 and ref710 at 4 to 6. The tests index by these places,
    // so the column order in the query must not change.
    QList<QVariantList> stored(const QString &table, const QString &file) const;

    // Rebuilt in init() for each run, so rows saved by one test do not shift the numbers expected
    // in the next.
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestQualityControlSaveDialog::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
    model().clear();
    // The three samples start at 10, 40 and 20, so each is recognisable in the stored rows. The
    // second has no name, which exercises the substitute name.
    model().addSample(kq::KeyboardEx("Alpha", spectrum(10), kq::KeyboardEx::Reflectances));
    model().addSample(kq::KeyboardEx("", spectrum(40), kq::KeyboardEx::Reflectances));
    model().addSample(kq::KeyboardEx("Gamma", spectrum(20), kq::KeyboardEx::Reflectances));
    // The higher number is inserted first, so the next number for Batch, 8, follows from the
    // maximum and not from the last row or the row count. Other holds 20 to show that files are
    // numbered separately.
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 7, "Old", 1));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Older", 1));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Other", 20, "Elsewhere", 1));
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 3, "Target", 1));
}

void TestQualityControlSaveDialog::cleanup()
{
    m_boxes.reset();
    m_fixture.reset();
    // The model outlives the test, and one test sets this id to 2, so it is put back here.
    model().setCheckedId(0);
}

QListWidget *TestQualityControlSaveDialog::list(QualityControlSaveDialog &dialog)
{
    return dialog.findChild<QListWidget *>("listWidget");
}

// Chooses the kind, then clicks the rows in this order (Ctrl after the first) and types
// the file.
void TestQualityControlSaveDialog::choose(QualityControlSaveDialog &dialog, int kind, const QVector<int> &rows,
                                          const QString &file)
{
    // The kind goes first, because it fills the list from which the rows are picked and leaves the
    // file box empty; text typed earlier could be lost.
    dialog.findChild<QComboBox *>("comboBox_file_type")->setCurrentIndex(kind);
    QListWidget *entries = list(dialog);
    // Clicks need a dialog that is already shown and laid out, except when rows is empty and the
    // loop does nothing.
    for (int i = 0; i < rows.size(); ++i)
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                          entries->visualItemRect(entries->item(rows[i])).center());
    dialog.findChild<QComboBox *>("comboBox_file")->setEditText(file);
}

void TestQualityControlSaveDialog::save(QualityControlSaveDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_save"), Qt::LeftButton);
}

QList<QVariantList> TestQualityControlSaveDialog::stored(const QString &table, const QString &file) const
{
    // The table name is joined in because it cannot be a bound parameter; the file is bound, so a
    // name with a quote such as Lot'7 works unescaped.
    return m_fixture->rows("SELECT numero, nom, modemesure, uv, ref400, ref550, ref710 FROM " + table
                               + " WHERE fichier = ? ORDER BY numero",
                           {file});
}

void TestQualityControlSaveDialog::startsWithoutKind()
{
    QualityControlSaveDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QString("QualityControlSaveDialog"));
    QCOMPARE(dialog.windowTitle(), QString("SaveData"));
    auto *kinds = dialog.findChild<QComboBox *>("comboBox_file_type");
    QCOMPARE(kinds->count(), 2);
    QCOMPARE(kinds->itemText(0), QString("Spectral"));
    QCOMPARE(kinds->itemText(1), QString("Standard"));
    // No kind is preselected, so the file box and the list stay empty until the user chooses one.
    QCOMPARE(kinds->currentIndex(), -1);
    auto *files = dialog.findChild<QComboBox *>("comboBox_file");
    // Editable, because a save may go to a file that does not exist yet.
    QVERIFY(files->isEditable());
    QCOMPARE(files->count(), 0);
    QVERIFY(files->currentText().isEmpty());
    QCOMPARE(list(dialog)->count(), 0);
    QCOMPARE(list(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(dialog.findChild<QLabel *>("label_elements")->text(), QString("Elements"));
    QCOMPARE(dialog.findChild<QToolButton *>("toolButton_save")->text(), QString("Save"));
    QCOMPARE(dialog.findChild<QToolButton *>("toolButton_cancel")->text(), QString("Cancel"));
}

void TestQualityControlSaveDialog::kindListsItsEntries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasStandard");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("entries");
    QTest::newRow("samples") << 0 << false << QStringList{"Batch", "Other"} << 3;
    QTest::newRow("standard") << 1 << true << QStringList{"Targets"} << 1;
    QTest::newRow("no standard") << 1 << false << QStringList{"Targets"} << 0;
}

void TestQualityControlSaveDialog::kindListsItsEntries()
{
    QFETCH(int, kind);
    QFETCH(bool, hasStandard);
    QFETCH(QStringList, files);
    QFETCH(int, entries);
    // Set before the dialog exists. A kind without entries still offers its files, as the third
    // data row checks with an empty list.
    if (hasStandard)
        model().setStandarSample(kq::SampleEx("Reference", tx::sample(), kq::OriginNone));
    QualityControlSaveDialog dialog(nullptr);
    dialog.findChild<QComboBox *>("comboBox_file_type")->setCurrentIndex(kind);
    auto *fileBox = dialog.findChild<QComboBox *>("comboBox_file");
    QStringList offered;
    for (int i = 0; i < fileBox->count(); ++i)
        offered << fileBox->itemText(i);
    QCOMPARE(offered, files);
    // The files are offered but none is filled in, so a save cannot land in the first file by
    // default.
    QVERIFY(fileBox->currentText().isEmpty());
    QStringList names;
    const QVector<kq::SampleEx> &listed = kind == 0 ? model().samples() : model().standarSamples();
    for (const kq::SampleEx &entry : listed)
        names << entry.name(0);
    // Compared with a fixed number first, since an unexpectedly empty model would otherwise agree
    // with an empty list.
    QCOMPARE(names.size(), entries);
    QCOMPARE(rowTexts(list(dialog)), names);
}

void TestQualityControlSaveDialog::numbersStartAtOneAndGoOn()
{
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // updateDb is watched because it must come once per successful save, whatever the number of
    // stored rows.
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    // The file is new, so numbering starts at 1. Its quote checks that the name reaches the
    // database as a value.
    choose(dialog, 0, {0, 1, 2}, "Lot'7");
    m_boxes->expect();
    save(dialog);
    QCOMPARE(m_boxes->seen().last().title, QString("Information"));
    QCOMPARE(m_boxes->seen().last().text, QString("Save success!"));
    QCOMPARE(reloads.size(), 1);
    m_boxes->expect();
    // Saved again without choosing anew: selection and file text must survive the first save for
    // the second to add three more rows, numbered 4 to 6.
    save(dialog);
    QCOMPARE(reloads.size(), 2);
    QVERIFY(dialog.isVisible());

    const QList<QVariantList> rows = stored("SPECTRES", "Lot'7");
    QCOMPARE(rows.size(), 6);
    const double firsts[] = {10, 40, 20};
    // Row i belongs to sample i % 3: row 4 has number 5 and comes from the second sample, so its
    // ref400 is 40.123456789.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rows[i][0].toInt(), i + 1);
        QCOMPARE(rows[i][1].toString(), model().samples().at(i % 3).name(0));
        QCOMPARE(rows[i][2].toInt(), 1);
        QCOMPARE(rows[i][3].toInt(), 0);
        QCOMPARE(rows[i][4].toDouble(), firsts[i % 3] + 0.123456789);
        // ref400 is band 0 and bands lie 10 apart, so ref550 is band 15 and ref710 is band 31.
        // QCOMPARE allows doubles a tiny relative difference, which absorbs the different order of
        // addition but not a lost digit.
        QCOMPARE(rows[i][5].toDouble(), firsts[i % 3] + 15.123456789);
        QCOMPARE(rows[i][6].toDouble(), firsts[i % 3] + 31.123456789);
    }
    QCOMPARE(m_fixture->rows("SELECT DISTINCT typeof(numero), typeof(modemesure), typeof(ref400) FROM SPECTRES "
                             "WHERE fichier = 'Lot''7'"),
             QList<QVariantList>({{"integer", "integer", "real"}}));
}

void TestQualityControlSaveDialog::numbersFollowFilesHighest()
{
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Gamma is clicked before Alpha, yet the rows are stored in list order: Alpha gets 8 and Gamma
    // 9. The two existing rows, 2 and 7, come first in the result.
    choose(dialog, 0, {2, 0}, "Batch");
    m_boxes->expect();
    save(dialog);
    const QList<QVariantList> rows = stored("SPECTRES", "Batch");
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[2][0].toInt(), 8);
    QCOMPARE(rows[2][1].toString(), QString("Alpha"));
    QCOMPARE(rows[3][0].toInt(), 9);
    QCOMPARE(rows[3][1].toString(), QString("Gamma"));
    // Its number 20 had no influence on Batch, and no row was added to it.
    QCOMPARE(stored("SPECTRES", "Other").size(), 1);
}

void TestQualityControlSaveDialog::unnamedSampleStoredUnderColourName()
{
    model().setCheckedId(2);
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(dialog, 0, {1}, "Lot");
    m_boxes->expect();
    save(dialog);
    // value() returns an empty default when a row is missing, so a failed save shows up as a
    // failed comparison instead of an out-of-range access.
    const QString name = stored("SPECTRES", "Lot").value(0).value(1).toString();
    QCOMPARE(name, model().samples().at(1).name(0));
    // The substitute is a hash sign and six lower-case hex digits. The stored text must equal what
    // name(0) shows, so that the record can be found under the name seen in the list.
    QVERIFY(QRegularExpression("^#[0-9a-f]{6}$").match(name).hasMatch());
}

void TestQualityControlSaveDialog::standardStored()
{
    model().setStandarSample(kq::SampleEx("Reference", tx::sample(), kq::OriginNone));
    // A distinct first band proves that the values come from the standard held in the model.
    model().standarSamples()[0].sample().reflectance[0] = 55.5;
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(dialog, 1, {0}, "Targets");
    m_boxes->expect();
    save(dialog);
    const QList<QVariantList> rows = stored("STANDARD", "Targets");
    QCOMPARE(rows.size(), 2);
    // Targets already holds number 3, so the standard follows as 4; numbering goes on here just as
    // it does for spectra.
    QCOMPARE(rows[1][0].toInt(), 4);
    QCOMPARE(rows[1][1].toString(), QString("Reference"));
    QCOMPARE(rows[1][4].toDouble(), 55.5);
    // The three rows from init(): a standard must not reach the spectra table as well.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 3);
}

void TestQualityControlSaveDialog::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("nothing selected") << 0 << QVector<int>{} << "Batch" << "Please select at least one item!";
    QTest::newRow("no standard") << 1 << QVector<int>{} << "Targets" << "Please select at least one item!";
    // Index -1 leaves the kind unchosen, so the list is empty and the missing selection is what
    // gets reported, even though a file is given.
    QTest::newRow("no kind") << -1 << QVector<int>{} << "Batch" << "Please select at least one item!";
    // A row is selected here, so the missing file is the sole reason for the refusal.
    QTest::newRow("no file") << 0 << QVector<int>{0} << "" << "Please enter a save file name!";
}

void TestQualityControlSaveDialog::refusals()
{
    QFETCH(int, kind);
    QFETCH(QVector<int>, rows);
    QFETCH(QString, file);
    QFETCH(QString, warning);
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    choose(dialog, kind, rows, file);
    m_boxes->expect();
    save(dialog);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen()[0].title, QString("Warning"));
    QCOMPARE(m_boxes->seen()[0].text, warning);
    // The counts from init(), three spectra and one standard, show that a refusal writes to
    // neither table.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 3);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM STANDARD").toInt(), 1);
    QCOMPARE(reloads.size(), 0);
}

void TestQualityControlSaveDialog::failedInsertStoresNothing()
{
    // Batch continues at 8, so the trigger lets the first of three entries in and refuses the
    // second, number 9. ABORT undoes just the failing statement; entry 8 disappears only if the
    // save rolls back its whole transaction.
    QVERIFY(m_fixture->exec("CREATE TRIGGER refuse BEFORE INSERT ON SPECTRES WHEN NEW.numero = 9 "
                            "BEGIN SELECT RAISE(ABORT, 'second entry refused'); END"));
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    choose(dialog, 0, {0, 1, 2}, "Batch");
    m_boxes->expect();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing stored:.*second entry refused"));
    save(dialog);
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen()[0].text.startsWith("Save failed:"), qPrintable(m_boxes->seen()[0].text));
    QVERIFY2(m_boxes->seen()[0].text.contains("second entry refused"), qPrintable(m_boxes->seen()[0].text));
    // Still the two rows with numbers 2 and 7; a third would be the first entry left behind by a
    // partial save.
    QCOMPARE(stored("SPECTRES", "Batch").size(), 2);
    QCOMPARE(reloads.size(), 0);
}

void TestQualityControlSaveDialog::storedValuesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal");
    // The entry number counts selected entries from 1. The test selects rows 0 and 3, so the added
    // sample is entry 2 although it is fourth in the list.
    QTest::newRow("blank name") << "   " << 0 << 50.0 << "Batch" << "the name of entry 2 is empty.";
    // The NUL is inserted with arg(), as a QChar of its own, so that it becomes part of the string
    // and does not end it.
    QTest::newRow("NUL in the name") << QStringLiteral("a%1b").arg(QChar(0)) << 0 << 50.0 << "Batch"
                                     << "the name of entry 2 holds a NUL character.";
    QTest::newRow("negative reflectance") << "Low" << 0 << -5.0 << "Batch" << "ref400 of Low = -5 is outside [0, 200].";
    // Band 1 is ref410, which checks that the message names the offending band and not simply the
    // first.
    QTest::newRow("reflectance of 1e300") << "High" << 1 << 1e300 << "Batch"
                                          << "ref410 of High = 1e+300 is outside [0, 200].";
    // Blanks pass the dialog's own check for a missing file, which reports an empty one as a
    // warning, and are refused when storing, hence the different message.
    QTest::newRow("blank file") << "Fine" << 0 << 50.0 << "   " << "the file name is empty.";
}

// The selected good entry is not stored either: the refusal comes before any row.
void TestQualityControlSaveDialog::storedValuesRefused()
{
    QFETCH(QString, name);
    QFETCH(int, band);
    QFETCH(double, value);
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QVector<double> values = spectrum(30);
    // One band is replaced in an otherwise valid spectrum. Data rows that test a name or the file
    // put 50 here, which lies inside the accepted range.
    values[band] = value;
    model().addSample(kq::KeyboardEx(name, values, kq::KeyboardEx::Reflectances));
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    // Row 0 is Alpha, a valid entry, and row 3 is the sample just added after the three from
    // init().
    choose(dialog, 0, {0, 3}, file);
    m_boxes->expect();
    // The refusal is logged as well as shown, so the expected warning is registered before the
    // click.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^storeSpectra: Nothing was stored: "));
    save(dialog);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen()[0].text, "Save failed:Nothing was stored: " + refusal);
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 3);
    QCOMPARE(reloads.size(), 0);
    QVERIFY(dialog.isVisible());
}

// A connection closed behind the dialog is opened again on the file it was on, even when
// the settings now name another one.
void TestQualityControlSaveDialog::closedConnectionReopensOnItsFile()
{
    QVERIFY(m_fixture->createDatabase("Another.sqlite"));
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(dialog, 0, {0}, "Lot");
    // Closed after the choices are made, because choosing a kind reads the file names from the
    // database. From here on the save has to reopen the connection by itself.
    kq::TxSql::instance().close();
    m_fixture->chooseDatabase("Another.sqlite");
    m_boxes->expect();
    save(dialog);
    QCOMPARE(m_boxes->seen().last().text, QString("Save success!"));
    // Read before the switch below, while the connection is still on the file the dialog was
    // using.
    QCOMPARE(stored("SPECTRES", "Lot").size(), 1);
    // Looks into the other database to make sure that the row did not go there: its table must be
    // empty.
    m_fixture->setCurrent("Another.sqlite");
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 0);
}

void TestQualityControlSaveDialog::cancelCloses()
{
    QualityControlSaveDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_cancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

// As the class is defined in this source file, its moc output is included below, after the
// definition.
QTEST_MAIN(TestQualityControlSaveDialog)
#include "TestQualityControlSaveDialog.moc"
