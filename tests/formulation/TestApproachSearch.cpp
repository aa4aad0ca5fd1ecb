/*
 * Drives the record search dialog the way a user would and checks what it shows and what it hands
 * on. The usual path is to insert records, open the dialog, drop a source curve on its field,
 * choose a file type and file, then search or press OK and compare the list, the source curve or
 * the samples in model(). That model is shared by the whole process, so it is cleared around every
 * test, while the database and the message box fixture are built anew. Records go in before the
 * dialog opens, and a file must be chosen before list rows can be selected.
 */
#include "ApproachSearch.h"
#include "ApproachSearchCalculation.h"
#include "CLogManager.h"
#include "ColorSystem.h"
#include "DatabaseFixture.h"
#include "DragFixture.h"
#include "FormulationFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "RecordReference.h"
#include "SampleEx.h"
#include "TxLineEdit.h"

#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using formulationFixture::writeSetting;

namespace {

using kq::model;

// A spectrum flat at level, with a slope so that no two levels correlate perfectly.
QVector<double> flat(double level, double slope = 0.0)
{
    // The value rises by slope per band: flat(20, 1.5) starts 20, 21.5, 23. With the default slope
    // all bands are equal, which leaves a correlation nothing to work on.
    QVector<double> spectrum;
    for (int band = 0; band < tx::bandCount; ++band)
        spectrum << level + slope * band;
    return spectrum;
}

// A curved spectrum: a wave of that amplitude around level, times scale.
QVector<double> wave(double level, double amplitude, double scale = 1.0)
{
    // The 5.0 keeps the division in floating point; an integer one would turn the wave into steps
    // of five bands. A negative amplitude mirrors the curve around level, and scale multiplies the
    // level too: wave(50, 10, 0.9) swings by 9 around 45.
    QVector<double> spectrum;
    for (int band = 0; band < tx::bandCount; ++band)
        spectrum << scale * (level + amplitude * std::sin(band / 5.0));
    return spectrum;
}

tx::sample sampleOf(const QVector<double> &spectrum)
{
    tx::sample record;
    // The copy runs over the vector's length and does not check the array, so the spectrum must
    // not hold more than tx::bandCount values. flat() and wave() give exactly that many.
    std::copy(spectrum.begin(), spectrum.end(), record.reflectance);
    record.flag_spec = 1;
    record.visible = 1;
    return record;
}

// Turns the fixed array back into a vector, the reverse of sampleOf(), so that a test can compare
// a whole curve with flat() in one QCOMPARE.
QVector<double> spectrumOf(const tx::sample &record)
{
    return QVector<double>(record.reflectance, record.reflectance + tx::bandCount);
}

// The names come in row order, so after a search this is the ranking itself.
QStringList listed(const ApproachSearch &dialog)
{
    QStringList names;
    auto *list = part<QListWidget>(dialog, "listWidget_records");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

// The search dialog on a real database: its lists, drops, ranking and what OK adds.
class TestApproachSearch : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once at the start, and init() and cleanup() around every test
    // function and every data row. A slot ending in _data supplies the rows for the test of the
    // same name and is not a test itself.
    void initTestCase();
    void init();
    void cleanup();
    void opensEmptyAndIgnoresEscape();
    void fileTypesListTrimmedFiles();
    void namesShowWhole();
    void storedRecordDrop_data();
    void storedRecordDrop();
    void vanishedRecordClearsTheField();
    void qualityControlDrop_data();
    void qualityControlDrop();
    void searchRanksByDifference();
    void searchRanksByCorrelation();
    void searchRefusals();
    void searchFollowsTheColourSystem();
    void okAddsSelectedRowsInOrder();
    void okSkipsVanishedRecords();
    void okWithStandards();

private:
    std::unique_ptr<ApproachSearch> newDialog();
    bool insert(const QString &table, const QString &file, int numero, const QString &name,
                const QVector<double> &spectrum);
    void dropStored(ApproachSearch &dialog, const RecordReference &record);
    void dropFromTable(ApproachSearch &dialog);
    void choose(ApproachSearch &dialog, int type, const QString &file);
    void search(ApproachSearch &dialog, bool byCorrelation = false);
    void selectRows(ApproachSearch &dialog, const QVector<int> &rows);

    // Becomes the current directory in initTestCase(), so it has to live as long as the test
    // object; the folder is deleted with it.
    QTemporaryDir m_workingFolder;
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<MessageBoxFixture> m_messages;
};

void TestApproachSearch::initTestCase()
{
    QVERIFY(m_workingFolder.isValid());
    QVERIFY(QDir::setCurrent(m_workingFolder.path()));
    // The log manager is first asked for after the directory change, because the log belongs under
    // the working directory chosen here.
    CLogManager::instance();
}

void TestApproachSearch::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    // model() outlives a single test, so samples, standards and the like left there would shift
    // the rows and counts the next test expects.
    model().clear();
    m_messages = std::make_unique<MessageBoxFixture>();
}

// Runs after a failed test too, so a test that returns early at a QVERIFY still leaves nothing
// behind. The fixtures go in the reverse order of init().
void TestApproachSearch::cleanup()
{
    m_messages.reset();
    model().clear();
    m_database.reset();
}

// The dialog is shown because some tests check its visibility and the widths its layout gives. The
// caller owns it, so it is destroyed at the end of the test function, before cleanup() drops the
// database.
std::unique_ptr<ApproachSearch> TestApproachSearch::newDialog()
{
    auto dialog = std::make_unique<ApproachSearch>();
    dialog->show();
    return dialog;
}

// Returns the outcome instead of checking it: a QVERIFY in here would only leave this helper,
// while one around the call stops the test. The spectrum needs at least tx::bandCount values.
bool TestApproachSearch::insert(const QString &table, const QString &file, int numero, const QString &name,
                                const QVector<double> &spectrum)
{
    QStringList columns{"fichier", "numero", "nom"};
    QStringList marks{"?", "?", "?"};
    QVariantList values{file, numero, name};
    for (int band = 0; band < tx::bandCount; ++band) {
        // One column per 10 nm step from 400: band 0 is ref400, band 3 is ref430. The column, its
        // mark and its value are appended together, so the three lists stay in step.
        columns << QStringLiteral("ref%1").arg(400 + 10 * band);
        marks << QStringLiteral("?");
        values << spectrum[band];
    }
    // Table and column names cannot be bound, so they are written into the statement; everything
    // else goes through the marks, which keeps quotes and commas in names intact.
    return m_database->exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(',')), values);
}

// Plays a drag of one record from a record list onto the source field. The record need not exist
// in the database; vanishedRecordClearsTheField() relies on that.
void TestApproachSearch::dropStored(ApproachSearch &dialog, const RecordReference &record)
{
    DragFixture drags;
    QListWidget source;
    source.setObjectName(QStringLiteral("listWidget_records"));
    drags.setTarget(part<TxLineEdit>(dialog, "lineEdit_source_curve"));
    auto *data = new QMimeData;
    record.writeMimeData(data);
    DragFixture::drag(&source, data);
}

// Plays a drag from the quality control table. Which row is meant is not passed here: the test
// sets it beforehand with model().setCurrentRow().
void TestApproachSearch::dropFromTable(ApproachSearch &dialog)
{
    DragFixture drags;
    QWidget source;
    source.setObjectName(QStringLiteral("tableWidget"));
    drags.setTarget(part<TxLineEdit>(dialog, "lineEdit_source_curve"));
    auto *data = new QMimeData;
    data->setText(QString());
    DragFixture::drag(&source, data);
}

// The type must be set first, because changing it refills the file box and empties the record
// list. Type 0 reads SPECTRES, 1 STANDARD and 2 FORMULES. findText() is case-sensitive and gives
// -1 for an unknown file, which then selects no file without failing the test.
void TestApproachSearch::choose(ApproachSearch &dialog, int type, const QString &file)
{
    part<QComboBox>(dialog, "comboBox_file_type")->setCurrentIndex(type);
    auto *files = part<QComboBox>(dialog, "comboBox_file");
    files->setCurrentIndex(files->findText(file));
}

// click() returns after the dialog has handled it, so the ranking can be read straight away. A
// test that provokes a message has to call m_messages->expect() before this.
void TestApproachSearch::search(ApproachSearch &dialog, bool byCorrelation)
{
    part<QRadioButton>(dialog, byCorrelation ? "radioButton_GenMi" : "radioButton_dE")->click();
    part<QPushButton>(dialog, "btnSearch")->click();
}

void TestApproachSearch::selectRows(ApproachSearch &dialog, const QVector<int> &rows)
{
    auto *list = part<QListWidget>(dialog, "listWidget_records");
    for (int row : rows) {
        // Select adds the row to those already selected and also makes it the current one, so the
        // last row given ends up current. OK does nothing without a current item.
        list->setCurrentRow(row, QItemSelectionModel::Select);
    }
}

void TestApproachSearch::opensEmptyAndIgnoresEscape()
{
    // With a record in place, the empty boxes and list below show that nothing is chosen yet, not
    // that there is nothing to show.
    QVERIFY(insert("SPECTRES", "F", 1, "one", flat(50)));
    auto dialog = newDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ApproachSearch"));
    auto *types = part<QComboBox>(*dialog, "comboBox_file_type");
    QCOMPARE(types->count(), 3);
    QCOMPARE(types->itemText(2), QStringLiteral("formula"));
    QCOMPARE(types->currentIndex(), -1);
    QCOMPARE(part<QComboBox>(*dialog, "comboBox_file")->count(), 0);
    QVERIFY(listed(*dialog).isEmpty());
    QCOMPARE(part<QListWidget>(*dialog, "listWidget_records")->selectionMode(), QAbstractItemView::MultiSelection);
    QVERIFY(part<QRadioButton>(*dialog, "radioButton_dE")->isChecked());
    // A plain QDialog closes on Escape; this one has to stay open until Cancel is clicked.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    part<QPushButton>(*dialog, "pushButton_cancel")->click();
    QVERIFY(!dialog->isVisible());
}

void TestApproachSearch::fileTypesListTrimmedFiles()
{
    // The blanks around this file name make it a different stored value from "Lab", yet the file
    // box must show the two as one entry. "lab" differs in case and keeps its own.
    QVERIFY(insert("SPECTRES", " Lab ", 2, " second ", flat(40)));
    QVERIFY(insert("SPECTRES", "Lab", 1, "first", flat(50)));
    QVERIFY(insert("SPECTRES", "lab", 1, "lower", flat(50)));
    QVERIFY(insert("STANDARD", "Std", 1, "std", flat(50)));
    auto dialog = newDialog();
    auto *files = part<QComboBox>(*dialog, "comboBox_file");
    part<QComboBox>(*dialog, "comboBox_file_type")->setCurrentIndex(0);
    QStringList names;
    for (int i = 0; i < files->count(); ++i)
        names << files->itemText(i);
    // Sorted because the order of the box is not what is tested here; capitals sort before small
    // letters.
    names.sort();
    QCOMPARE(names, (QStringList{"Lab", "lab"}));
    QCOMPARE(files->currentIndex(), -1);
    files->setCurrentIndex(files->findText("Lab"));
    // Choosing the merged entry lists only the record stored under exactly "Lab"; "second", stored
    // with the blanks, does not appear.
    QCOMPARE(listed(*dialog), (QStringList{"first"}));
    part<QComboBox>(*dialog, "comboBox_file_type")->setCurrentIndex(1);
    // Changing the type must drop the old type's records at once, before a new file is chosen.
    QVERIFY(listed(*dialog).isEmpty());
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->itemText(0), QStringLiteral("Std"));
}

// Files and records whose names differ only at their ends stay apart: the boxes and the
// list grow to the longest name, and every record carries its whole name as a tool tip.
void TestApproachSearch::namesShowWhole()
{
    const QString file = QStringLiteral("Demo samples of the spring collection");
    const QStringList names{QStringLiteral("Sunflower batch 2026-12-17 first shift"),
                            QStringLiteral("向日葵黄 第二批 2026年12月17日 夜班")};
    QVERIFY(insert("SPECTRES", file, 1, names[0], flat(50)));
    QVERIFY(insert("SPECTRES", file, 2, names[1], flat(60)));
    auto dialog = newDialog();
    choose(*dialog, 0, file);
    auto *files = part<QComboBox>(*dialog, "comboBox_file");
    auto *list = part<QListWidget>(*dialog, "listWidget_records");
    QCOMPARE(listed(*dialog), names);
    // Lets pending layout and resize events run; before that the widths may still be those from
    // before the file was chosen.
    QCoreApplication::processEvents();
    // Strictly wider than the text, since the box also has to fit its frame and arrow. The message
    // prints the actual width, the text width and the minimum width hint.
    QVERIFY2(files->width() > files->fontMetrics().horizontalAdvance(file), qPrintable(QStringLiteral("%1 %2 %3").arg(files->width()).arg(files->fontMetrics().horizontalAdvance(file)).arg(files->minimumSizeHint().width())));
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->item(row)->toolTip(), names[row]);
        QVERIFY2(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(names[row]),
                 qPrintable(names[row]));
    }
}

// Pairs each table with the tag its records carry in a drag, so the same test proves that the tag
// leads to the right table.
void TestApproachSearch::storedRecordDrop_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("tag");
    QTest::newRow("spectrum") << "SPECTRES" << "fromSpecFile";
    QTest::newRow("formula") << "FORMULES" << "fromFoFile";
}

// Quotes, commas and Chinese in the name and the file reach the reads whole.
void TestApproachSearch::storedRecordDrop()
{
    QFETCH(QString, table);
    QFETCH(QString, tag);
    const QString file = QStringLiteral("Shop, \"A\" 绿");
    const QString name = QStringLiteral("Red, 'deep' 红");
    // A second record in the same file with another number: the drop of number 7 must bring its
    // own curve, not this one.
    QVERIFY(insert(table, file, 6, "other", flat(10)));
    QVERIFY(insert(table, file, 7, name, flat(20, 1.5)));
    auto dialog = newDialog();
    dropStored(*dialog, RecordReference(name, file, tag, 7));
    QCOMPARE(part<TxLineEdit>(*dialog, "lineEdit_source_curve")->text(), name);
    QCOMPARE(spectrumOf(dialog->source()), flat(20, 1.5));
    QCOMPARE(dialog->source().flag_spec, 1);

    // A standard record and an unknown tag read nothing.
    const tx::sample before = dialog->source();
    // Number 6 does exist in this file of the tested table, so a read that ignored the tag would
    // replace the source with flat(10) and show up below.
    dropStored(*dialog, RecordReference("std", file, "fromStdFile", 6));
    // Hands the text straight to the dialog without a drag; the parts are name, file, tag and
    // number.
    dialog->dropSourceCurve(QStringLiteral("x,%1,fromNowhere,6").arg("F"));
    QCOMPARE(part<TxLineEdit>(*dialog, "lineEdit_source_curve")->text(), name);
    QCOMPARE(spectrumOf(dialog->source()), spectrumOf(before));
}

// A record gone since it was listed leaves no name over an older curve.
void TestApproachSearch::vanishedRecordClearsTheField()
{
    QVERIFY(insert("SPECTRES", "F", 1, "one", flat(30)));
    auto dialog = newDialog();
    dropStored(*dialog, RecordReference("one", "F", "fromSpecFile", 1));
    QCOMPARE(part<TxLineEdit>(*dialog, "lineEdit_source_curve")->text(), QStringLiteral("one"));
    // Number 99 was never inserted, which for the read is the same as a record deleted after
    // listing.
    dropStored(*dialog, RecordReference("gone", "F", "fromSpecFile", 99));
    QVERIFY(part<TxLineEdit>(*dialog, "lineEdit_source_curve")->text().isEmpty());
    // A type and file are needed for the search to get as far as asking for the source curve;
    // without a type it ends silently.
    choose(*dialog, 0, "F");
    m_messages->expect();
    search(*dialog);
    QCOMPARE(m_messages->seen().size(), 1);
    QCOMPARE(m_messages->seen().first().text, QStringLiteral("please set the source curve!"));
}

void TestApproachSearch::qualityControlDrop_data()
{
    QTest::addColumn<bool>("withStandard");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("expected"); // empty: nothing taken
    // A standard takes row 0 and pushes the samples down by one, so row 2 is s1 with a standard
    // and s2 without. With a standard and three samples the rows are 0 to 3, which makes 4 the
    // first one beyond; without it that is 3.
    QTest::newRow("standard in row 0, row 2") << true << 2 << "s1";
    QTest::newRow("the standard") << true << 0 << "std";
    QTest::newRow("no standard, row 2") << false << 2 << "s2";
    QTest::newRow("no row") << true << -1 << "";
    QTest::newRow("beyond the list") << true << 4 << "";
    QTest::newRow("beyond, no standard") << false << 3 << "";
}

void TestApproachSearch::qualityControlDrop()
{
    QFETCH(bool, withStandard);
    QFETCH(int, currentRow);
    QFETCH(QString, expected);
    if (withStandard)
        model().setStandarSample(kq::SampleEx("std", sampleOf(flat(60)), kq::OriginNone));
    for (int i = 0; i < 3; ++i)
        model().addSample(kq::SampleEx(QStringLiteral("s%1").arg(i), sampleOf(flat(10 + i)), kq::OriginNone));
    model().setCurrentRow(currentRow);
    auto dialog = newDialog();
    dropFromTable(*dialog);
    auto *field = part<TxLineEdit>(*dialog, "lineEdit_source_curve");
    QCOMPARE(field->text(), expected);
    if (expected.isEmpty()) {
        // A refused drop leaves the source as a new dialog has it, with zero in every band.
        QCOMPARE(spectrumOf(dialog->source()), QVector<double>(tx::bandCount, 0.0));
        return;
    }
    // The digit after the "s" is the position in samples(): "s1" gives 1.
    const kq::SampleEx &entry = expected == "std" ? model().standarSamples().first()
                                                  : model().samples()[expected.mid(1).toInt()];
    QCOMPARE(spectrumOf(dialog->source()), spectrumOf(entry.sample()));
    QCOMPARE(dialog->source().res1[0], entry.sample().res1[0]);
}

// Flat curves: the lightness difference orders them; equal ones keep record order.
void TestApproachSearch::searchRanksByDifference()
{
    // Seen from the source at 50, the curves lie 30, 10, 10 and 2 away, hence r4, r2, r3, r1. The
    // trailing blank in "r2 " must survive in the list.
    QVERIFY(insert("SPECTRES", "F", 1, "r1", flat(80)));
    QVERIFY(insert("SPECTRES", "F", 2, "r2 ", flat(60)));
    QVERIFY(insert("SPECTRES", "F", 3, "r3", flat(60)));
    QVERIFY(insert("SPECTRES", "F", 4, "r4", flat(52)));
    QVERIFY(insert("SPECTRES", "G", 5, "source", flat(50)));
    auto dialog = newDialog();
    dropStored(*dialog, RecordReference("source", "G", "fromSpecFile", 5));
    choose(*dialog, 0, "F");
    QCOMPARE(listed(*dialog), (QStringList{"r1", "r2", "r3", "r4"}));
    search(*dialog);
    QCOMPARE(listed(*dialog), (QStringList{"r4", "r2 ", "r3", "r1"}));
    // Rows count in the ranked list: 0 is now r4 and 3 is r1. OK must follow that order, so the
    // curve at 52 comes before the one at 80, although r1 was stored first.
    selectRows(*dialog, {0, 3});
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    QCOMPARE(model().samples().size(), 2);
    QCOMPARE(spectrumOf(model().samples()[0].sample()), flat(52));
    QCOMPARE(spectrumOf(model().samples()[1].sample()), flat(80));
}

// A copy at nine tenths of the source's curve is the nearest by correlation; without a
// spectrum every value is -1 and record order stays.
void TestApproachSearch::searchRanksByCorrelation()
{
    QVERIFY(insert("SPECTRES", "F", 1, "tilted", flat(20, 2.0)));
    QVERIFY(insert("SPECTRES", "F", 2, "scaled", wave(50, 10, 0.9)));
    QVERIFY(insert("SPECTRES", "F", 3, "same", wave(50, 10)));
    QVERIFY(insert("SPECTRES", "F", 4, "falling", wave(50, -10)));
    QVERIFY(insert("SPECTRES", "G", 1, "source", wave(50, 10)));
    auto dialog = newDialog();
    dropStored(*dialog, RecordReference("source", "G", "fromSpecFile", 1));
    choose(*dialog, 0, "F");
    search(*dialog, true);
    QStringList byCorrelation = listed(*dialog);
    // "falling" mirrors the source and correlates at -1, so it comes last; "tilted" is a straight
    // line and lies in between.
    QCOMPARE(byCorrelation.mid(2), (QStringList{"tilted", "falling"}));
    // "same" and "scaled" both correlate perfectly, so rounding may put either first; sorting the
    // two names keeps the check independent of that.
    byCorrelation = byCorrelation.mid(0, 2);
    byCorrelation.sort();
    QCOMPARE(byCorrelation, (QStringList{"same", "scaled"}));
    // By difference the tie is gone: only "same" is at distance zero, while "scaled" is darker.
    search(*dialog, false);
    QCOMPARE(listed(*dialog).first(), QStringLiteral("same"));

    // A sample with colour coordinates but no reflectance, as when values are typed in instead of
    // measured.
    tx::sample typed;
    typed.X1 = typed.X2 = typed.X3 = 20.0;
    typed.Y1 = typed.Y2 = typed.Y3 = 21.0;
    typed.Z1 = typed.Z2 = typed.Z3 = 22.0;
    model().addSample(kq::SampleEx("typed", typed, kq::OriginNone));
    // The model has no standard here, so row 0 is the sample just added.
    model().setCurrentRow(0);
    dropFromTable(*dialog);
    QCOMPARE(part<TxLineEdit>(*dialog, "lineEdit_source_curve")->text(), QStringLiteral("typed"));
    search(*dialog, true);
    // The previous search had put "same" first, so this order also shows that each search ranks
    // from record order and not from the list as it stood.
    QCOMPARE(listed(*dialog), (QStringList{"tilted", "scaled", "same", "falling"}));
}

void TestApproachSearch::searchRefusals()
{
    QVERIFY(insert("SPECTRES", "F", 1, "r1", flat(80)));
    auto dialog = newDialog();
    auto *field = part<TxLineEdit>(*dialog, "lineEdit_source_curve");
    // Without a file type nothing happens, not even a message.
    search(*dialog);
    QVERIFY(m_messages->seen().isEmpty());
    // Typed text is no curve.
    choose(*dialog, 0, "F");
    // Key presses change the field's text only; the curve comes from a drop, so the search still
    // has to refuse.
    QTest::keyClicks(field, "typed");
    m_messages->expect();
    search(*dialog);
    QCOMPARE(m_messages->seen().size(), 1);
    // A refused search leaves the listed records where they were.
    QCOMPARE(listed(*dialog), (QStringList{"r1"}));
    // A dropped curve and no file: an empty list.
    dropStored(*dialog, RecordReference("r1", "F", "fromSpecFile", 1));
    part<QComboBox>(*dialog, "comboBox_file")->setCurrentIndex(-1);
    search(*dialog);
    QVERIFY(listed(*dialog).isEmpty());
    // No current item: OK adds nothing.
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    QVERIFY(model().samples().isEmpty());
}

// The source's coordinates are those of the colour system the search runs in.
void TestApproachSearch::searchFollowsTheColourSystem()
{
    QVERIFY(insert("SPECTRES", "F", 1, "near", flat(52, 0.3)));
    QVERIFY(insert("SPECTRES", "F", 2, "copy", flat(50, 0.5)));
    QVERIFY(insert("SPECTRES", "F", 3, "far", flat(70)));
    auto dialog = newDialog();
    // Dropped once, before the loop: the source's coordinates have to be worked out again for each
    // system. Kept from an earlier one, they would no longer match those of "copy", which is the
    // very same record and belongs at distance zero.
    dropStored(*dialog, RecordReference("copy", "F", "fromSpecFile", 2));
    choose(*dialog, 0, "F");
    // CieLab comes last, so that is the setting the loop leaves written.
    for (int system : {int(CieLuv), int(HunterLab), int(Ucs64), int(CieLab)}) {
        writeSetting(QStringLiteral("Cie/system"), system);
        search(*dialog);
        QCOMPARE(listed(*dialog).first(), QStringLiteral("copy"));
    }
}

void TestApproachSearch::okAddsSelectedRowsInOrder()
{
    for (int i = 1; i <= 4; ++i)
        QVERIFY(insert("FORMULES", "Recipes", 10 * i, QStringLiteral("f%1").arg(i), flat(10 * i)));
    auto dialog = newDialog();
    choose(*dialog, 2, "Recipes");
    // Selected from the bottom up on purpose: the samples must still arrive in list order, f2
    // before f4.
    selectRows(*dialog, {3, 1});
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    QCOMPARE(model().samples().size(), 2);
    QCOMPARE(model().samples()[0].name(0), QStringLiteral("f2"));
    QCOMPARE(model().samples()[1].name(0), QStringLiteral("f4"));
    QCOMPARE(spectrumOf(model().samples()[1].sample()), flat(40));
    QCOMPARE(model().samples()[0].origin(), int(kq::OriginNone));
    QCOMPARE(model().samples()[0].sample().visible, 1);
    // A formula taken over this way becomes an ordinary sample, with no origin and no colorant
    // file attached.
    QVERIFY(model().samples()[0].colorantFile().isEmpty());
    // OK adds to the model and leaves the dialog's list as it was.
    QCOMPARE(listed(*dialog).size(), 4);
}

// A record deleted after the list was made is left out, never added black; two rows of
// one number give the first row's values.
void TestApproachSearch::okSkipsVanishedRecords()
{
    QVERIFY(insert("SPECTRES", "F", 1, "kept", flat(30)));
    QVERIFY(insert("SPECTRES", "F", 2, "gone", flat(40)));
    QVERIFY(insert("SPECTRES", "F", 3, "twice", flat(50)));
    QVERIFY(insert("SPECTRES", "F", 3, "twice b", flat(60)));
    auto dialog = newDialog();
    choose(*dialog, 0, "F");
    // The list was filled by choose() and still shows "gone", so OK meets a row whose record can
    // no longer be read.
    QVERIFY(m_database->exec("DELETE FROM SPECTRES WHERE numero = 2"));
    selectRows(*dialog, {0, 1, 2});
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    QCOMPARE(model().samples().size(), 2);
    QCOMPARE(model().samples()[0].name(0), QStringLiteral("kept"));
    QCOMPARE(model().samples()[1].name(0), QStringLiteral("twice"));
    QCOMPARE(spectrumOf(model().samples()[1].sample()), flat(50));
}

void TestApproachSearch::okWithStandards()
{
    QVERIFY(insert("STANDARD", "Std", 1, "  first std ", flat(30)));
    QVERIFY(insert("STANDARD", "Std", 2, "second", flat(40)));
    model().setStandarSample(kq::SampleEx("old", sampleOf(flat(90)), kq::OriginNone));
    auto dialog = newDialog();
    choose(*dialog, 1, "Std");
    selectRows(*dialog, {0, 1});
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    // With two rows selected there is no single standard to take, so the old one stays.
    QCOMPARE(model().standarSamples().first().name(0), QStringLiteral("old"));
    // Leaves only row 0 selected; the same button now replaces the standard instead of adding a
    // second.
    part<QListWidget>(*dialog, "listWidget_records")->item(1)->setSelected(false);
    part<QPushButton>(*dialog, "pushButton_ok")->click();
    QCOMPARE(model().standarSamples().size(), 1);
    // The name arrives without the blanks it was stored with.
    QCOMPARE(model().standarSamples().first().name(0), QStringLiteral("first std"));
    QCOMPARE(spectrumOf(model().standarSamples().first().sample()), flat(30));
    QVERIFY(model().samples().isEmpty());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestApproachSearch)
#include "TestApproachSearch.moc"
