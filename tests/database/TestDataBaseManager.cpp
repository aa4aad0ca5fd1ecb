/*
 * Runs the table editor against a database made afresh for each test and compares what the grid
 * shows with what the file holds. A test seeds rows, opens the editor, picks a table or colorant,
 * queues the answers to the message boxes it expects and then clicks; the boxes are read back from
 * m_boxes and the stored rows from m_fixture. snapshot() takes the content of the schema's tables
 * before and after, which is how the tests show that a refused or failed action changed nothing
 * and that a roll back restored the rows. Removals and roll backs are also followed through a
 * signal of the shared QualityControlEx object.
 */
#include "ColourSchema.h"
#include "DataBaseManager.h"
#include "DatabaseFixture.h"
#include "MessageBoxFixture.h"
#include "QualityControlEx.h"
#include "TxSql.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

namespace {

// Keeps the order of the items, so comparisons with it check the sorting as well as the content.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// The table editor: the grid writes exactly the rows the operator edited, Save is all or
// nothing, and a colorant removal and its roll back take out and put back the same rows.
class TestDataBaseManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFirstTableWithAllRows();
    void editsAndSavesAnyTable_data();
    void editsAndSavesAnyTable();
    void identicalRowsStayApart_data();
    void identicalRowsStayApart();
    void failedSaveStoresNothing();
    void heldDatabaseSaveKeepsTheRows();
    void writeProtectedFileSavesOnceWritable();
    void addWritesEmptyRow();
    void refusedAddStaysUnsaved();
    void editsOutsideTheStoredRangeAreRefused_data();
    void editsOutsideTheStoredRangeAreRefused();
    void deleteNeedsFirstColumn();
    void headerClicksToggleSortOrder();
    void clickedRowHeaderHighlighted();
    void removeColorantAndRollBack();
    void removalRefusals_data();
    void removalRefusals();
    void colorantNotFound();
    void failedRemovalChangesNothing();
    void failedRollBackKeepsRows();
    void closeAndEscape();
    void englishTexts();

private:
    void seedColorants();
    // Every row of every table, as typed text, sorted per table.
    QMap<QString, QStringList> snapshot() const;
    // Null when the view has no model or one of another class.
    QSqlTableModel *gridModel(DataBaseManager &editor);
    void chooseTable(DataBaseManager &editor, const QString &table);
    // Spectra First and Second of file Batch.
    void seedTwoSpectra();
    // The editor on screen with the table chosen; its grid's model, null when it did not show.
    QSqlTableModel *showTable(DataBaseManager &editor, const QString &table);
    // File first, then colorant, because the colorant list belongs to the chosen file. A text that
    // is not in the list, such as an empty one, leaves nothing selected.
    void chooseColorant(DataBaseManager &editor, const QString &file, const QString &colorant);
    void click(DataBaseManager &editor, const char *button);
    QStringList seenTexts() const;

    // Replaced for each test function and data row, so rows and triggers of one case do not reach
    // the next.
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Holds the queued answers and the boxes seen so far; expect() has to come before the click,
    // since the box opens and is answered while the click is still running.
    std::unique_ptr<MessageBoxFixture> m_boxes;
};

void TestDataBaseManager::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    m_boxes = std::make_unique<MessageBoxFixture>();
}

void TestDataBaseManager::cleanup()
{
    // Taken down in the reverse order of init().
    m_boxes.reset();
    m_fixture.reset();
}

// Colorants A and B of file F, and A of file G; three letdowns of A and one of B with their
// KS rows, a recipe that uses A and a letdown of A filed under another formula file.
void TestDataBaseManager::seedColorants()
{
    // Removing A of F should take formulas 1, 3 and 2 of file F. The others are near misses: 'B
    // 10%' has A only as its second colorant, 'Recipe' is not marked estCoupage, and 'A kept' is
    // filed under Elsewhere. Formula 2 has two KS rows that differ only in K_400_Ok, and the
    // formulas are written out of number order.
    const QStringList statements = {
        "INSERT INTO MATIERES (numero, nom, fichier, K1, prix, nature) VALUES (1, 'A', 'F', 0.04, 12.5, 0), "
        "(2, 'B', 'F', 0.04, 3.5, 1), (1, 'A', 'G', 0.05, 7, 0)",
        "INSERT INTO COEFK (fichier, numero, coefk1_400, FlagLissage_400) VALUES ('F', 1, 0.5, 2), ('F', 2, 0.7, 1), "
        "('G', 1, 0.9, 3)",
        "INSERT INTO COEFS (fichier, numero, coefs1_400, FlagLissage_710) VALUES ('F', 1, 1.5, 2), ('F', 2, 1.7, 1), "
        "('G', 1, 1.9, 3)",
        "INSERT INTO FORMULES (fichier, numero, nom, fichMatiere, nbMatieresConstituantes, numMatiere1, "
        "concentration1, numMatiere2, concentration2, estCoupage, operateur, ref400) VALUES "
        "('F', 1, 'A 10%', 'F', 2, 1, 0.1, 2, 0.9, 1, 'K&S', 41), "
        "('F', 3, 'A 50%', 'F', 2, 1, 0.5, 2, 0.5, 1, 'K&S', 43), "
        "('F', 2, 'A 25%', 'F', 2, 1, 0.25, 2, 0.75, 1, 'K&S', 42), "
        "('F', 4, 'B 10%', 'F', 2, 2, 0.1, 1, 0.9, 1, 'K&S', 44), "
        "('F', 5, 'Recipe', 'F', 2, 1, 0.3, 2, 0.7, NULL, NULL, 45), "
        "('Elsewhere', 1, 'A kept', 'F', 2, 1, 0.2, 2, 0.8, 1, 'K&S', 46)",
        "INSERT INTO KS (fichFormule, numFormule, K_400, S_400, K_400_Ok) VALUES ('F', 1, 0.1, 1.1, 1), "
        "('F', 2, 0.2, 1.2, 1), ('F', 2, 0.2, 1.2, 0), ('F', 3, 0.3, 1.3, 1), ('F', 4, 0.4, 1.4, 1), "
        "('Elsewhere', 1, 0.6, 1.6, 1)",
    };
    // A failed check leaves only this helper; the calling test is marked as failed but runs on.
    for (const QString &statement : statements)
        QVERIFY2(m_fixture->exec(statement), qPrintable(statement));
}

QMap<QString, QStringList> TestDataBaseManager::snapshot() const
{
    QMap<QString, QStringList> tables;
    for (const QString &table : kq::ColourSchema::tables()) {
        QStringList rows;
        for (const QVariantList &row : m_fixture->rows("SELECT * FROM " + table)) {
            QStringList cells;
            // The type goes in with the text, so an integer 1 that comes back as a real 1 counts
            // as a change, and NULL stays distinct from an empty text.
            for (const QVariant &value : row)
                cells << (value.isNull() ? QStringLiteral("NULL")
                                         : QStringLiteral("%1 %2").arg(value.typeName(), value.toString()));
            rows << cells.join('|');
        }
        // Sorting drops the row order, so rows put back at another position still compare equal.
        // Duplicates stay in the list, so a row stored twice does not.
        rows.sort();
        tables.insert(table, rows);
    }
    return tables;
}

QSqlTableModel *TestDataBaseManager::gridModel(DataBaseManager &editor)
{
    return qobject_cast<QSqlTableModel *>(editor.findChild<QTableView *>("tableView")->model());
}

void TestDataBaseManager::chooseTable(DataBaseManager &editor, const QString &table)
{
    auto *tables = editor.findChild<QComboBox *>("comboBox_tables");
    // An unknown table gives index -1, which clears the selection; the check below then reports
    // it.
    tables->setCurrentIndex(tables->findText(table));
    QCOMPARE(gridModel(editor)->tableName(), table);
}

void TestDataBaseManager::seedTwoSpectra()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Second", 20));
}

QSqlTableModel *TestDataBaseManager::showTable(DataBaseManager &editor, const QString &table)
{
    editor.show();
    // Returns null instead of failing by itself, which is why callers check the pointer before
    // using it.
    if (!QTest::qWaitForWindowExposed(&editor))
        return nullptr;
    chooseTable(editor, table);
    // Asked again because the QCOMPARE in chooseTable() returns only from chooseTable(), not from
    // here.
    return gridModel(editor)->tableName() == table ? gridModel(editor) : nullptr;
}

void TestDataBaseManager::chooseColorant(DataBaseManager &editor, const QString &file, const QString &colorant)
{
    auto *files = editor.findChild<QComboBox *>("comboBox_colorant_file");
    files->setCurrentIndex(files->findText(file));
    auto *colorants = editor.findChild<QComboBox *>("comboBox_colorant");
    colorants->setCurrentIndex(colorants->findText(colorant));
}

void TestDataBaseManager::click(DataBaseManager &editor, const char *button)
{
    QTest::mouseClick(editor.findChild<QPushButton *>(button), Qt::LeftButton);
}

// Lists the boxes since the start of the test, so later steps look at last() or skip the earlier
// ones with mid().
QStringList TestDataBaseManager::seenTexts() const
{
    QStringList texts;
    for (const SeenMessageBox &box : m_boxes->seen())
        texts << box.text;
    return texts;
}

void TestDataBaseManager::opensFirstTableWithAllRows()
{
    seedColorants();
    // A QSqlTableModel on SQLite first loads only about 256 rows of a long result. With the 3
    // seeded rows there are 303, so the row count below is right only if the editor fetched the
    // rest.
    for (int i = 0; i < 300; ++i)
        QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier) VALUES (?, 'Bulk', 'H')", {i + 1}));
    DataBaseManager editor;
    QCOMPARE(editor.windowTitle(), QString("Modify Database"));
    QCOMPARE(editor.findChild<QGroupBox *>("groupBox")->title(), QString("database modify"));
    QStringList tables;
    for (const QVariantList &row : m_fixture->rows("SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables << row.value(0).toString();
    QCOMPARE(comboTexts(editor.findChild<QComboBox *>("comboBox_tables")), tables);
    QSqlTableModel *model = gridModel(editor);
    QVERIFY(model);
    // Stays attached to the model until the end of the test and reports broken model rules as test
    // failures.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->tableName(), tables.first());
    QCOMPARE(model->rowCount(), 303);
    QCOMPARE(model->columnCount(), kq::ColourSchema::columns(tables.first()).size());
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), kq::ColourSchema::columns(tables.first()).first());
    QCOMPARE(comboTexts(editor.findChild<QComboBox *>("comboBox_colorant_file")), QStringList({"F", "G", "H"}));
    // A and B are the colorants of F, the first file in the list, so the second box is already
    // filled for it.
    QCOMPARE(comboTexts(editor.findChild<QComboBox *>("comboBox_colorant")), QStringList({"A", "B"}));
}

void TestDataBaseManager::editsAndSavesAnyTable_data()
{
    QTest::addColumn<QString>("table");
    // One data row per table of the schema, so a table added there is tested without a change
    // here.
    for (const QString &table : kq::ColourSchema::tables())
        QTest::newRow(qPrintable(table)) << table;
}

void TestDataBaseManager::editsAndSavesAnyTable()
{
    QFETCH(QString, table);
    // Rows made of default values hold NULL throughout and are equal, so only their position tells
    // the edited one from the other.
    QVERIFY(m_fixture->exec("INSERT INTO " + table + " DEFAULT VALUES"));
    QVERIFY(m_fixture->exec("INSERT INTO " + table + " DEFAULT VALUES"));
    DataBaseManager editor;
    chooseTable(editor, table);
    QSqlTableModel *model = gridModel(editor);
    QCOMPARE(model->rowCount(), 2);
    const int last = model->columnCount() - 1;
    QVERIFY(model->setData(model->index(1, last), 42));
    click(editor, "pushButton_save");
    const QString column = kq::ColourSchema::columns(table).last();
    // The first row must still be NULL, which shows that only the edited row was written. QVariant
    // compares numbers across types, so a REAL column holding 42.0 also matches.
    QCOMPARE(m_fixture->rows("SELECT " + column + " FROM " + table + " ORDER BY rowid"),
             QList<QVariantList>({{QVariant()}, {qint64(42)}}));
    QVERIFY(m_boxes->seen().isEmpty());
}

void TestDataBaseManager::identicalRowsStayApart_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("edit") << false;
    QTest::newRow("delete") << true;
}

void TestDataBaseManager::identicalRowsStayApart()
{
    QFETCH(bool, remove);
    // The first two rows agree in every column. A statement that looked for its row by the column
    // values would hit both, so the editor has to tell them apart in another way.
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Same", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Same", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Other", 20));
    DataBaseManager editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    chooseTable(editor, "SPECTRES");
    QSqlTableModel *model = gridModel(editor);
    QCOMPARE(model->rowCount(), 3);
    auto *view = editor.findChild<QTableView *>("tableView");
    if (remove) {
        QHeaderView *rows = view->verticalHeader();
        // A click on a row's header selects the whole row, including the first column, which
        // Delete needs. The point is computed from the section's position, so it hits the middle
        // of the second row.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2));
        click(editor, "pushButton_del");
    } else {
        QVERIFY(model->setData(model->index(1, model->fieldIndex("nom")), "Changed"));
        click(editor, "pushButton_save");
    }
    QStringList names;
    for (const QVariantList &row : m_fixture->rows("SELECT nom FROM SPECTRES ORDER BY rowid"))
        names << row.value(0).toString();
    // Exactly one of the twins is changed or gone. Delete reaches the file without a press of
    // Save.
    QCOMPARE(names, remove ? QStringList({"Same", "Other"}) : QStringList({"Same", "Changed", "Other"}));
    QCOMPARE(model->rowCount(), remove ? 2 : 3);
}

void TestDataBaseManager::failedSaveStoresNothing()
{
    seedTwoSpectra();
    // Refuses only the name 'bad', so the edit of the first row would go through by itself.
    // RAISE(ABORT) undoes no more than its own statement; 'fine' disappears from the file only if
    // the whole Save is rolled back.
    QVERIFY(m_fixture->exec("CREATE TRIGGER refuse BEFORE UPDATE ON SPECTRES WHEN NEW.nom = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'name refused'); END"));
    const auto before = snapshot();
    DataBaseManager editor;
    QSqlTableModel *model = showTable(editor, "SPECTRES");
    QVERIFY(model);
    const int name = model->fieldIndex("nom");
    QVERIFY(model->setData(model->index(0, name), "fine"));
    QVERIFY(model->setData(model->index(1, name), "bad"));
    m_boxes->expect();
    click(editor, "pushButton_save");

    QCOMPARE(m_boxes->seen().size(), 1);
    const SeenMessageBox &box = m_boxes->seen().first();
    QCOMPARE(box.title, QString("tableModel"));
    // The source text of this message is Chinese, so it shows up in Chinese even without a
    // translator.
    QVERIFY2(box.text.startsWith(QString("数据库错误: ")), qPrintable(box.text));
    QVERIFY2(box.text.contains("name refused"), qPrintable(box.text));
    QVERIFY(box.hasParent);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>({QMessageBox::Ok}));
    QCOMPARE(snapshot(), before);
    // After a database error the grid goes back to the stored rows and both edits are dropped,
    // unlike after a refused value, where the edit stays.
    QCOMPARE(model->data(model->index(0, name)).toString(), QString("First"));
    QVERIFY(!model->isDirty());
}

// Another program holding the file: Save says which file and why, drops the edit and keeps
// the stored rows in the grid; once the file is free the same edit saves.
void TestDataBaseManager::heldDatabaseSaveKeepsTheRows()
{
    seedTwoSpectra();
    const auto before = snapshot();
    DataBaseManager editor;
    QSqlTableModel *model = showTable(editor, "SPECTRES");
    QVERIFY(model);
    const int name = model->fieldIndex("nom");
    // Taken after the grid was loaded, so opening the table is not disturbed and only the Save
    // meets the lock.
    auto lock = std::make_unique<DatabaseLock>(m_fixture->path());
    QVERIFY(lock->isHeld());
    QVERIFY(model->setData(model->index(0, name), "Changed"));
    m_boxes->expect();
    click(editor, "pushButton_save");

    QCOMPARE(m_boxes->seen().size(), 1);
    const QString text = m_boxes->seen().first().text;
    QVERIFY2(text.contains(m_fixture->path()) && text.contains("database is locked"), qPrintable(text));
    // Reloading after the failure must not empty the grid, although the file is still held at this
    // point.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->data(model->index(0, name)).toString(), QString("First"));
    QVERIFY(!model->isDirty());
    // Let go before the snapshot, which has to read the file.
    lock.reset();
    QCOMPARE(snapshot(), before);

    QVERIFY(model->setData(model->index(1, name), "Changed"));
    click(editor, "pushButton_save");
    QCOMPARE(m_fixture->value("SELECT nom FROM SPECTRES WHERE numero = 2").toString(), QString("Changed"));
    QCOMPARE(model->rowCount(), 2);
}

// The editor opened while the file was write-protected: Save says so, and the first Save after
// the file became writable stores.
void TestDataBaseManager::writeProtectedFileSavesOnceWritable()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    // Closes the shared connection first, so that the editor has to open the file while it is
    // already protected. The order of close, protect and construct is what sets up this case.
    kq::TxSql::instance().close();
    auto protection = std::make_unique<WriteProtection>(m_fixture->path());
    QVERIFY(protection->isProtected());
    DataBaseManager editor;
    chooseTable(editor, "SPECTRES");
    QSqlTableModel *model = gridModel(editor);
    const int name = model->fieldIndex("nom");
    QVERIFY(model->setData(model->index(0, name), "Changed"));
    m_boxes->expect();
    click(editor, "pushButton_save");
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen().first().text.contains("readonly database"), qPrintable(m_boxes->seen().first().text));
    QCOMPARE(model->data(model->index(0, name)).toString(), QString("First"));
    // The editor stays open while the file becomes writable, so the next Save has to succeed
    // without the editor being opened again.
    protection.reset();

    QVERIFY(model->setData(model->index(0, name), "Changed"));
    click(editor, "pushButton_save");
    // Still the one box of the first Save: the second one went through without a message.
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_fixture->value("SELECT nom FROM SPECTRES").toString(), QString("Changed"));
    QCOMPARE(model->data(model->index(0, name)).toString(), QString("Changed"));
}

void TestDataBaseManager::addWritesEmptyRow()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    DataBaseManager editor;
    chooseTable(editor, "SPECTRES");
    click(editor, "pushButton_add");
    // Add writes at once; no Save is pressed in between.
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 2);
    // The new row has the highest rowid. value(0) gives an empty list when there is no row, so the
    // size check fails instead of reading past the end.
    const QVariantList added = m_fixture->rows("SELECT * FROM SPECTRES ORDER BY rowid DESC LIMIT 1").value(0);
    QCOMPARE(added.size(), kq::ColourSchema::columns("SPECTRES").size());
    for (const QVariant &value : added)
        QVERIFY(value.isNull());
    QCOMPARE(gridModel(editor)->rowCount(), 2);
    QVERIFY(!gridModel(editor)->isDirty());
}

void TestDataBaseManager::refusedAddStaysUnsaved()
{
    // Refuses a row without a name, which is just what Add writes.
    QVERIFY(m_fixture->exec("CREATE TRIGGER refuse BEFORE INSERT ON SPECTRES WHEN NEW.nom IS NULL "
                            "BEGIN SELECT RAISE(ABORT, 'name required'); END"));
    DataBaseManager editor;
    chooseTable(editor, "SPECTRES");
    m_boxes->expect();
    click(editor, "pushButton_add");
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY(m_boxes->seen()[0].text.contains("name required"));
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 0);
    QSqlTableModel *model = gridModel(editor);
    // The refused row stays in the grid as an unsaved one, so the operator can fill in what was
    // missing and store it with Save.
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(model->isDirty());
    QVERIFY(model->setData(model->index(0, model->fieldIndex("nom")), "Filled"));
    click(editor, "pushButton_save");
    QCOMPARE(m_fixture->value("SELECT nom FROM SPECTRES").toString(), QString("Filled"));
}

// Each row names the button that triggers the write, since Save, Add and Delete must all refuse a
// bad pending edit. The expected texts count rows from 1, so model row 1 is reported as row 2; the
// last two stop before the limits, as only the start of the message is compared.
void TestDataBaseManager::editsOutsideTheStoredRangeAreRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("negative reflectance") << "SPECTRES" << "ref400" << QVariant(-5.0) << "pushButton_save"
                                          << "ref400 of row 2 = -5 is outside [0, 200].";
    QTest::newRow("reflectance of 1e300, then add") << "SPECTRES" << "ref410" << QVariant(1e300) << "pushButton_add"
                                                    << "ref410 of row 2 = 1e+300 is outside [0, 200].";
    // Three blanks count as an empty name.
    QTest::newRow("blank name, then delete") << "SPECTRES" << "nom" << QVariant("   ") << "pushButton_del"
                                             << "the nom of row 2 is empty.";
    QTest::newRow("NUL in a file name") << "FORMULES" << "fichier" << QVariant(QStringLiteral("a%1b").arg(QChar(0)))
                                        << "pushButton_save" << "the fichier of row 2 holds a NUL character.";
    QTest::newRow("K1 above 1") << "MATIERES" << "K1" << QVariant(2) << "pushButton_save"
                                << "K1 of row 2 = 2 is outside [0, 1].";
    QTest::newRow("share above the whole") << "FORMULES" << "concentration1" << QVariant(1.5) << "pushButton_save"
                                           << "concentration1 of row 2 = 1.5 is outside [0, 1].";
    // Text in a numeric column is read as nan, which lies in no range.
    QTest::newRow("text as a coefficient") << "COEFK" << "coefk2_550" << QVariant("abc") << "pushButton_save"
                                           << "coefk2_550 of row 2 = nan is outside";
    QTest::newRow("K of a letdown") << "KS" << "K_400" << QVariant(1e7) << "pushButton_save"
                                    << "K_400 of row 2 = 1e+07 is outside";
}

// Whatever writes the grid's edits refuses first: nothing reaches the file, and the edit stays
// in the grid for the operator to correct.
void TestDataBaseManager::editsOutsideTheStoredRangeAreRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, button);
    QFETCH(QString, refusal);
    // Every table used in the data has at least two rows after this seeding, so model row 1 exists
    // for the edit.
    seedColorants();
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Second", 20));
    const auto before = snapshot();
    DataBaseManager editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    chooseTable(editor, table);
    QSqlTableModel *model = gridModel(editor);
    const int rows = model->rowCount();
    QVERIFY(model->setData(model->index(1, model->fieldIndex(column)), value));
    // Gives Delete a valid row to work on, so that its refusal comes from the pending edit and not
    // from an empty selection.
    editor.findChild<QTableView *>("tableView")->selectionModel()->select(model->index(0, 0),
                                                                          QItemSelectionModel::ClearAndSelect);
    m_boxes->expect();
    // Also a check: Qt Test fails the function if the announced warning does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^table editor: Nothing was stored: "));
    click(editor, qPrintable(button));
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen().first().text.startsWith("Nothing was stored: " + refusal),
             qPrintable(m_boxes->seen().first().text));
    QCOMPARE(m_boxes->seen().first().title, QString("Warning"));
    QCOMPARE(snapshot(), before);
    // Neither Add nor Delete may have touched the grid before refusing: no row more and none less.
    QCOMPARE(model->rowCount(), rows);
    // The edit is still pending, so the operator can correct it in place.
    QVERIFY(model->isDirty(model->index(1, model->fieldIndex(column))));
}

void TestDataBaseManager::deleteNeedsFirstColumn()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Second", 20));
    DataBaseManager editor;
    chooseTable(editor, "SPECTRES");
    auto *view = editor.findChild<QTableView *>("tableView");
    QSqlTableModel *model = gridModel(editor);
    // Only a cell of the third column is selected, so Delete finds no row to remove and both rows
    // stay, without a message expected.
    view->selectionModel()->select(model->index(0, 2), QItemSelectionModel::ClearAndSelect);
    click(editor, "pushButton_del");
    QCOMPARE(m_fixture->value("SELECT count(*) FROM SPECTRES").toInt(), 2);
    // The first column of the second row is enough; 'Second' goes and 'First' stays.
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
    click(editor, "pushButton_del");
    QCOMPARE(m_fixture->rows("SELECT nom FROM SPECTRES"), QList<QVariantList>({{"First"}}));
}

void TestDataBaseManager::headerClicksToggleSortOrder()
{
    // Number and name rise together, so both columns sort alike, while the stored order b, a, c
    // matches neither direction and an unsorted grid fails.
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "b", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "a", 20));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 3, "c", 30));
    DataBaseManager editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    chooseTable(editor, "SPECTRES");
    QSqlTableModel *model = gridModel(editor);
    auto *view = editor.findChild<QTableView *>("tableView");
    QHeaderView *header = view->horizontalHeader();
    const auto clickColumn = [&](const QString &column) {
        const int section = model->fieldIndex(column);
        // Brings the column into view first; a click computed for a section outside the viewport
        // would miss it.
        view->scrollTo(model->index(0, section));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->data(model->index(row, section)).toString();
        return values;
    };
    // The order toggles across every editor of the program, so only the change is known.
    const QStringList names = clickColumn("nom");
    const bool ascending = names == QStringList({"a", "b", "c"});
    QVERIFY(ascending || names == QStringList({"c", "b", "a"}));
    // The second click has to reverse the direction although it goes to another column: names
    // sorted a, b, c are followed by numbers 3, 2, 1, and c, b, a by 1, 2, 3.
    QCOMPARE(clickColumn("numero"), ascending ? QStringList({"3", "2", "1"}) : QStringList({"1", "2", "3"}));
}

void TestDataBaseManager::clickedRowHeaderHighlighted()
{
    for (int numero = 1; numero <= 3; ++numero)
        QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", numero, "Row", 10));
    DataBaseManager editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    chooseTable(editor, "SPECTRES");
    QHeaderView *rows = editor.findChild<QTableView *>("tableView")->verticalHeader();
    // Left of the text, inside the border.
    const auto sectionColour = [&](int section, int x = 2) {
        const QImage image = rows->grab().toImage();
        return image.pixelColor(x, rows->sectionViewportPosition(section) + rows->sectionSize(section) / 2);
    };
    const QColor darkCyan("darkcyan");
    // Taken before the click, so that the colour found afterwards must come from it.
    QVERIFY(sectionColour(1) != darkCyan);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2));
    QCOMPARE(sectionColour(1), darkCyan);
    QCOMPARE(sectionColour(1, 0), QColor("#6c6c6c"));
    QVERIFY(sectionColour(0) != darkCyan);
    QVERIFY(sectionColour(2) != darkCyan);
}

void TestDataBaseManager::removeColorantAndRollBack()
{
    seedColorants();
    const auto before = snapshot();
    DataBaseManager editor;
    // QualityControlEx is shared by the whole program, so the spy is tied to the signal itself and
    // not to this editor.
    QSignalSpy announced(kq::QualityControlEx::instance(), &kq::QualityControlEx::deleteOrRollBack);
    chooseColorant(editor, "F", "A");
    // Answers are used in order: Yes for the question, then the default for the closing message.
    m_boxes->expect(QMessageBox::Yes);
    m_boxes->expect();
    click(editor, "pushButton_delete");

    QCOMPARE(seenTexts(), QStringList({"Do you sure to remove the A of F?", "Delete finished!"}));
    const SeenMessageBox &question = m_boxes->seen().first();
    QCOMPARE(question.title, QString("confirm"));
    QCOMPARE(question.buttons, QList<QMessageBox::StandardButton>({QMessageBox::Yes, QMessageBox::No}));
    QVERIFY(!question.hasParent);
    // A of file G has the same name and the same number 1, but belongs to another file and stays.
    QCOMPARE(m_fixture->rows("SELECT fichier, nom FROM MATIERES ORDER BY rowid"),
             QList<QVariantList>({{"F", "B"}, {"G", "A"}}));
    for (const char *table : {"COEFK", "COEFS"})
        QCOMPARE(m_fixture->rows(QStringLiteral("SELECT fichier, numero FROM %1 ORDER BY rowid").arg(table)),
                 QList<QVariantList>({{"F", 2}, {"G", 1}}));
    // The three letdowns of A are gone, in spite of the gap in their order, and the three near
    // misses of seedColorants() are left.
    QCOMPARE(m_fixture->rows("SELECT nom FROM FORMULES ORDER BY rowid"),
             QList<QVariantList>({{"B 10%"}, {"Recipe"}, {"A kept"}}));
    // Four KS rows left with the three letdowns, both rows of formula 2 among them.
    QCOMPARE(m_fixture->rows("SELECT fichFormule, numFormule FROM KS ORDER BY rowid"),
             QList<QVariantList>({{"F", 4}, {"Elsewhere", 1}}));
    QCOMPARE(announced.size(), 1);
    // The argument tells the two apart: true after a removal, false after a roll back.
    QCOMPARE(announced[0][0].toBool(), true);
    QCOMPARE(comboTexts(editor.findChild<QComboBox *>("comboBox_colorant_file")), QStringList({"F", "G"}));
    // The list was read anew after the removal; the file F stays on offer because B is still in
    // it.
    QCOMPARE(comboTexts(editor.findChild<QComboBox *>("comboBox_colorant")), QStringList({"B"}));

    m_boxes->expect();
    click(editor, "pushButton_back");
    QCOMPARE(seenTexts().last(), QString("roll back finished!"));
    // Compared as sorted rows, so each value and type must be back, while the position in the
    // table may differ.
    QCOMPARE(snapshot(), before);
    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced[1][0].toBool(), false);

    // A removal can be rolled back once: the second press finds nothing, changes no row and sends
    // no signal.
    m_boxes->expect();
    click(editor, "pushButton_back");
    QCOMPARE(seenTexts().last(), QString("no back to roll back"));
    QCOMPARE(m_boxes->seen().last().title, QString("Warning"));
    QCOMPARE(snapshot(), before);
    QCOMPARE(announced.size(), 2);
}

void TestDataBaseManager::removalRefusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("colorant");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no file") << "" << "" << QStringList{"please insert the colorant file!"};
    QTest::newRow("no colorant") << "F" << "" << QStringList{"please insert the colorant"};
    QTest::newRow("answered no") << "F" << "A" << QStringList{"Do you sure to remove the A of F?"};
}

// Each press forgets the removal before it, so a refused one leaves nothing to roll back.
void TestDataBaseManager::removalRefusals()
{
    QFETCH(QString, file);
    QFETCH(QString, colorant);
    QFETCH(QStringList, texts);
    seedColorants();
    DataBaseManager editor;
    // Removes B for real, so there is something a roll back could put back; each data row must
    // then show that it no longer does.
    chooseColorant(editor, "F", "B");
    m_boxes->expect(QMessageBox::Yes);
    m_boxes->expect();
    click(editor, "pushButton_delete");
    const auto afterFirst = snapshot();
    // Created after the first removal, so only what the refused press and the roll back send is
    // counted.
    QSignalSpy announced(kq::QualityControlEx::instance(), &kq::QualityControlEx::deleteOrRollBack);

    chooseColorant(editor, file, colorant);
    // The two missing choices bring a plain warning that takes Ok; the complete one brings the
    // question, which is answered No.
    m_boxes->expect(colorant.isEmpty() ? QMessageBox::Ok : QMessageBox::No);
    click(editor, "pushButton_delete");
    m_boxes->expect();
    click(editor, "pushButton_back");
    // Skips the two boxes of the first removal.
    QCOMPARE(seenTexts().mid(2), texts + QStringList{"no back to roll back"});
    // B is still gone: the refused press threw away the rows that the first removal had kept.
    QCOMPARE(snapshot(), afterFirst);
    QCOMPARE(announced.size(), 0);
}

void TestDataBaseManager::colorantNotFound()
{
    seedColorants();
    DataBaseManager editor;
    chooseColorant(editor, "F", "A");
    // Renames the colorant behind the editor's back, after its lists were filled, so that it asks
    // for a name the database no longer has.
    QVERIFY(m_fixture->exec("UPDATE MATIERES SET nom = 'A2' WHERE fichier = 'F' AND nom = 'A'"));
    const auto before = snapshot();
    QSignalSpy announced(kq::QualityControlEx::instance(), &kq::QualityControlEx::deleteOrRollBack);
    m_boxes->expect(QMessageBox::Yes);
    m_boxes->expect();
    m_boxes->expect();
    click(editor, "pushButton_delete");
    // The closing message and the signal still come after the record was not found, but no row has
    // changed and there is nothing to roll back.
    QCOMPARE(seenTexts(), QStringList({"Do you sure to remove the A of F?", "can't find the record! please confirm!",
                                       "Delete finished!"}));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(snapshot(), before);
    m_boxes->expect();
    click(editor, "pushButton_back");
    QCOMPARE(seenTexts().last(), QString("no back to roll back"));
}

void TestDataBaseManager::failedRemovalChangesNothing()
{
    seedColorants();
    // Fails the removal at the KS rows. The snapshot covers the other tables too, so a deletion
    // made there in the same removal has to be undone with it.
    QVERIFY(m_fixture->exec("CREATE TRIGGER keep BEFORE DELETE ON KS BEGIN SELECT RAISE(ABORT, 'ks kept'); END"));
    const auto before = snapshot();
    DataBaseManager editor;
    QSignalSpy announced(kq::QualityControlEx::instance(), &kq::QualityControlEx::deleteOrRollBack);
    chooseColorant(editor, "F", "A");
    m_boxes->expect(QMessageBox::Yes);
    m_boxes->expect();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing stored:.*ks kept"));
    click(editor, "pushButton_delete");
    QCOMPARE(m_boxes->seen().size(), 2);
    QCOMPARE(m_boxes->seen()[1].title, QString("tableModel"));
    QVERIFY2(m_boxes->seen()[1].text.contains("ks kept"), qPrintable(m_boxes->seen()[1].text));
    QCOMPARE(snapshot(), before);
    // No signal for a removal that failed, and the rows are not kept for a roll back, which the
    // last press shows.
    QCOMPARE(announced.size(), 0);
    m_boxes->expect();
    click(editor, "pushButton_back");
    QCOMPARE(seenTexts().last(), QString("no back to roll back"));
}

// A roll back that fails puts nothing back and can be tried again, without any row
// ending up stored twice.
void TestDataBaseManager::failedRollBackKeepsRows()
{
    seedColorants();
    const auto before = snapshot();
    DataBaseManager editor;
    chooseColorant(editor, "F", "A");
    m_boxes->expect(QMessageBox::Yes);
    m_boxes->expect();
    click(editor, "pushButton_delete");
    const auto removed = snapshot();
    // Refuses only the KS rows, so those of the other tables could be put back if the roll back
    // were not undone as a whole.
    QVERIFY(m_fixture->exec("CREATE TRIGGER refuse BEFORE INSERT ON KS BEGIN SELECT RAISE(ABORT, 'ks refused'); END"));
    m_boxes->expect();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nothing stored:.*ks refused"));
    click(editor, "pushButton_back");
    QVERIFY(seenTexts().last().contains("ks refused"));
    // Still exactly the state after the removal. A colorant or formula row left from the failed
    // try would be stored twice by the next one.
    QCOMPARE(snapshot(), removed);

    QVERIFY(m_fixture->exec("DROP TRIGGER refuse"));
    m_boxes->expect();
    // The removed rows outlived the failure, so the same button works once the cause is gone.
    click(editor, "pushButton_back");
    QCOMPARE(seenTexts().last(), QString("roll back finished!"));
    QCOMPARE(snapshot(), before);
}

void TestDataBaseManager::closeAndEscape()
{
    DataBaseManager editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy reloads(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    // Escape must neither close the editor nor send updateDb; only closing the window does, and
    // exactly once.
    QTest::keyClick(&editor, Qt::Key_Escape);
    QVERIFY(editor.isVisible());
    QCOMPARE(reloads.size(), 0);
    editor.close();
    QVERIFY(!editor.isVisible());
    QCOMPARE(reloads.size(), 1);
}

// Several source texts are not the English ones: the English file translates them.
void TestDataBaseManager::englishTexts()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "First", 10));
    QVERIFY(m_fixture->exec("CREATE TRIGGER refuse BEFORE UPDATE ON SPECTRES BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QTranslator translator;
    // Installed before the editor is built and kept until after the click, since the box text is
    // looked up only when the Save fails.
    QVERIFY(translator.load(":/Language/Tintrix_en.qm"));
    QCoreApplication::installTranslator(&translator);
    DataBaseManager editor;
    chooseTable(editor, "SPECTRES");
    QVERIFY(gridModel(editor)->setData(gridModel(editor)->index(0, 0), "Other"));
    m_boxes->expect();
    click(editor, "pushButton_save");
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(editor.findChild<QGroupBox *>("groupBox")->title(), QString("database manager"));
    QCOMPARE(editor.findChild<QPushButton *>("pushButton_add")->text(), QString("Add"));
    QCOMPARE(editor.findChild<QPushButton *>("pushButton_save")->text(), QString("Save"));
    QCOMPARE(editor.findChild<QPushButton *>("pushButton_back")->text(), QString("roll back"));
    // value(0) gives an empty entry when no box was seen, so a missing message fails the check
    // instead of reading past the end.
    QVERIFY2(m_boxes->seen().value(0).text.startsWith("database error:"), qPrintable(m_boxes->seen().value(0).text));
}

QTEST_MAIN(TestDataBaseManager)
#include "TestDataBaseManager.moc"
