/*
 * Tests the Warehouse tree against a real SQLite file: which modules, files and records it lists,
 * what a click or a context menu action emits, and which stored row ends up as a sample. Tests
 * that need rows in the first listing store them through the fixture before they build a
 * Warehouse, because its constructor reads the database and later rows appear only after a reload.
 * The free helpers find items by their texts and drive the tree with mouse and context menu events
 * sent to its viewport. Results are read back from signal spies and from the shared model(), which
 * is cleared before each test or data row.
 */
#include "ColourSchema.h"
#include "DatabaseFixture.h"
#include "QualityControlEx.h"
#include "TxSql.h"
#include "Warehouse.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

using kq::model;

// Looks the tree up by its object name, so renaming the widget makes this return null. Tests call
// it again freely because it only searches the children.
QTreeWidget *treeOf(Warehouse &warehouse)
{
    return warehouse.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}

// The item whose texts, module first, are path; null when there is none.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QStringList &path)
{
    // While found is null the search runs over the top level items, afterwards over the children
    // of found. An empty path therefore returns null, and among siblings with equal texts the
    // first in the current tree order wins.
    QTreeWidgetItem *found = nullptr;
    for (int level = 0; level < path.size(); ++level) {
        const int count = found ? found->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *item = found ? found->child(i) : tree->topLevelItem(i);
            if (item->text(0) == path[level])
                next = item;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

// Sorted, so that a comparison does not depend on the order in which the tree shows its items.
// Duplicates stay in the list. The item must not be null.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    texts.sort();
    return texts;
}

// Returns the centre of the item in viewport coordinates, ready for a mouse event. The ancestors
// are expanded and the item scrolled into view first, because an item inside a collapsed branch
// has no visible rectangle and one outside the viewport could not be hit.
QPoint showItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, showItem(tree, item));
}

// Asks for the context menu of the item as a right click would, notes the object names of
// the actions it offers and clicks the action named trigger, if any, else closes it.
QStringList contextMenu(QTreeWidget *tree, QTreeWidgetItem *item, const QString &trigger = QString())
{
    // These locals are captured by reference in the timer callback below, so the callback has to
    // run before this function returns.
    QStringList offered;
    bool shown = false;
    // Queued before the event is sent: a menu that runs its own event loop blocks sendEvent until
    // something closes it, and this callback fires inside that loop to do so.
    QTimer::singleShot(0, tree, [&] {
        // No active popup means that the item offered no menu; shown then stays false and the
        // caller gets the "(no menu)" marker.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            offered << action->objectName();
            if (action->objectName() == trigger)
                chosen = action;
        }
        // Clicks the middle of the entry instead of calling trigger(), so the menu closes and
        // reports its choice as it does for a user.
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    const QPoint position = showItem(tree, item);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, tree->viewport()->mapToGlobal(position));
    QApplication::sendEvent(tree->viewport(), &event);
    // Runs the timer callback now if no menu loop has done so, for instance when the item has no
    // menu. Without this the callback could fire later, with dangling references to the locals.
    QCoreApplication::processEvents();
    if (!shown)
        offered << QStringLiteral("(no menu)");
    return offered;
}

// Copies the first tx::bandCount values out of the sample's raw array, so that whole spectra can
// be compared with QCOMPARE.
QVector<double> reflectances(const kq::SampleEx &entry)
{
    return QVector<double>(entry.sample().reflectance, entry.sample().reflectance + tx::bandCount);
}

// Band i of a spectrum that the fixture stored with its first value.
QVector<double> fixtureSpectrum(double first)
{
    QVector<double> values;
    for (int band = 0; band < tx::bandCount; ++band)
        values << first + band;
    return values;
}

} // namespace

// The database tree: what it lists, what a click tells the main window, and which stored
// row becomes a sample.
class TestWarehouse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyDatabaseShowsModules();
    void demoDatabaseShowsFilesAndRecords();
    void clickCodes_data();
    void clickCodes();
    void standardRecordBecomesLastSample();
    void recordsLoadTheirOwnRow_data();
    void recordsLoadTheirOwnRow();
    void slashStaysInsideItsPart();
    void goneRecordIsSkipped();
    void contextMenuActions_data();
    void contextMenuActions();
    void recordActionMakesSample();
    void fileActionLoadsWholeFileOnce();
    void reloadsOnUpdateDb();
    void heldDatabaseIsReadOnceFree();
    void chineseTexts();
    void namesTooLongForTheTreeHaveToolTips();

private:
    void useDemoDatabase();
    // A record of SPECTRES, STANDARD or FORMULES whose band i holds first + i.
    bool insertRecord(const QString &table, const QString &file, int numero, const QString &name, double first);

    // Owns the database of the current test. Replaced by useDemoDatabase(), which must therefore
    // run before a Warehouse is built or a row is inserted.
    std::unique_ptr<DatabaseFixture> m_fixture;
};

// Qt Test calls this before each test function and again for each data row, so no row sees the
// database or samples of another. The model outlives the tests and has to be emptied by hand.
void TestWarehouse::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    model().clear();
}

void TestWarehouse::cleanup()
{
    m_fixture.reset();
}

// Swaps the fixture's own file for a copy of the demo database at the same path. The file must be
// removed first because QFile::copy does not overwrite an existing one.
void TestWarehouse::useDemoDatabase()
{
    m_fixture = std::make_unique<DatabaseFixture>("Demo.sqlite");
    QVERIFY(QFile::remove(m_fixture->path()));
    QVERIFY(QFile::copy(TINTRIX_DEMO_DATABASE, m_fixture->path()));
}

bool TestWarehouse::insertRecord(const QString &table, const QString &file, int numero, const QString &name,
                                 double first)
{
    // Other tables go through the fixture's own insert; only FORMULES needs the statement built
    // here.
    if (table != "FORMULES")
        return m_fixture->insertSpectrum(table, file, numero, name, first);
    // The band columns are named by the schema, and the values are appended in the same order:
    // file, number, name, then the bands. The statement has three fixed placeholders plus one per
    // band, which must match the length of values.
    const QStringList bands = kq::ColourSchema::bandColumns("ref%1");
    QVariantList values{file, numero, name};
    for (int band = 0; band < tx::bandCount; ++band)
        values << first + band;
    return m_fixture->exec(QStringLiteral("INSERT INTO FORMULES (fichier, numero, nom, %1) VALUES (?, ?, ?%2)")
                               .arg(bands.join(','), QString(", ?").repeated(tx::bandCount)),
                           values);
}

void TestWarehouse::emptyDatabaseShowsModules()
{
    Warehouse warehouse;
    QCOMPARE(warehouse.objectName(), QString("warehouse"));
    QCOMPARE(warehouse.windowTitle(), QString("Form"));
    QCOMPARE(warehouse.maximumWidth(), 280);
    QTreeWidget *tree = treeOf(warehouse);
    QVERIFY(tree);
    QCOMPARE(tree->headerItem()->text(0), QString("Module"));
    QCOMPARE(tree->columnCount(), 1);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(tree->isSortingEnabled());
    QStringList modules;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        modules << tree->topLevelItem(i)->text(0);
        QCOMPARE(tree->topLevelItem(i)->childCount(), 0);
    }
    // The tree is sortable, so the order of its top level items is not part of what is checked
    // here.
    modules.sort();
    QCOMPARE(modules, QStringList({"colorant", "formula", "spectrum", "standard"}));
    QCOMPARE(Warehouse::moduleTable("spectrum"), QString("SPECTRES"));
    QCOMPARE(Warehouse::moduleTable("colorant"), QString("MATIERES"));
    // Module names are matched with case: "spectrum" gives a table, "Spectrum" gives an empty
    // string.
    QVERIFY(Warehouse::moduleTable("Spectrum").isEmpty());
}

// Compares the tree with what plain SQL returns for the same file, level by level: files per
// module, then record names per file. Names are compared as sorted lists, not sets, so two records
// of the same name must give two items.
void TestWarehouse::demoDatabaseShowsFilesAndRecords()
{
    useDemoDatabase();
    Warehouse warehouse;
    QTreeWidget *tree = treeOf(warehouse);
    const QVector<QPair<QString, QString>> modules = {
        {"spectrum", "SPECTRES"}, {"standard", "STANDARD"}, {"formula", "FORMULES"}, {"colorant", "MATIERES"}};
    int records = 0;
    for (const auto &module : modules) {
        QTreeWidgetItem *moduleItem = findItem(tree, {module.first});
        QVERIFY(moduleItem);
        QStringList files;
        for (const QVariantList &row : m_fixture->rows("SELECT DISTINCT fichier FROM " + module.second))
            files << row.value(0).toString();
        files.sort();
        QVERIFY(!files.isEmpty());
        QCOMPARE(childTexts(moduleItem), files);
        for (const QString &file : files) {
            QStringList names;
            const QString statement = "SELECT nom FROM " + module.second + " WHERE fichier = ?";
            for (const QVariantList &row : m_fixture->rows(statement, {file}))
                names << row.value(0).toString();
            names.sort();
            QCOMPARE(childTexts(findItem(tree, {module.first, file})), names);
            records += names.size();
        }
    }
    // The total guards against rows that the loops above never reach. A row whose fichier is NULL,
    // for example, matches no "fichier = ?" and would be missing from records but counted here.
    QCOMPARE(records, m_fixture->value("SELECT (SELECT count(*) FROM SPECTRES) + (SELECT count(*) FROM STANDARD)"
                                       " + (SELECT count(*) FROM FORMULES) + (SELECT count(*) FROM MATIERES)")
                          .toInt());
}

void TestWarehouse::clickCodes_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("code");
    // A code of -1 stands for a click that must emit nothing; the others are the first argument of
    // On_MyTree_click. Code 3, for a standard record, has its own test because it also adds a
    // sample.
    QTest::newRow("colorant file") << QStringList{"colorant", "Demo colorants"} << 0;
    QTest::newRow("spectral file") << QStringList{"spectrum", "Demo samples"} << 1;
    QTest::newRow("colorant") << QStringList{"colorant", "Demo colorants", "Red"} << 2;
    QTest::newRow("module") << QStringList{"colorant"} << -1;
    QTest::newRow("standard file") << QStringList{"standard", "Demo standards"} << -1;
    QTest::newRow("formula file") << QStringList{"formula", "Demo recipes"} << -1;
    // The path names only the file; clickCodes() goes on to the file's first record for this tag,
    // so the tag text is used in both places.
    QTest::newRow("spectrum record") << QStringList{"spectrum", "Demo letdowns"} << -1;
}

void TestWarehouse::clickCodes()
{
    QFETCH(QStringList, path);
    QFETCH(int, code);
    useDemoDatabase();
    Warehouse warehouse;
    warehouse.show();
    // The clicks below are aimed at item rectangles, so the window has to be on screen before they
    // are computed.
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QSignalSpy clicks(&warehouse, &Warehouse::On_MyTree_click);
    QTreeWidgetItem *item = findItem(treeOf(warehouse), path);
    QVERIFY(item);
    if (QTest::currentDataTag() == QLatin1String("spectrum record"))
        item = item->child(0);
    clickItem(treeOf(warehouse), item);
    // With code -1 no emission is expected, otherwise exactly one. Its second argument is the path
    // of the clicked item, module first.
    QCOMPARE(clicks.size(), code < 0 ? 0 : 1);
    if (code >= 0) {
        QCOMPARE(clicks[0][0].toInt(), code);
        QCOMPARE(clicks[0][1].toStringList(), path);
    }
    // None of these clicks may load anything; turning a file or spectrum into a sample is left to
    // the context menu.
    QVERIFY(model().samples().isEmpty());
}

void TestWarehouse::standardRecordBecomesLastSample()
{
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 4, "Sky", 30));
    // A row in another table whose spectrum starts at 10 instead of 30, so that reading the wrong
    // table or the wrong row shows in the reflectances.
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Earlier", 1, "Grass", 10));
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    model().addSample(kq::KeyboardEx("measured", fixtureSpectrum(5), kq::KeyboardEx::Reflectances));
    QSignalSpy clicks(&warehouse, &Warehouse::On_MyTree_click);
    // Created after the "measured" sample is added, so that it counts only the changes caused by
    // clicks.
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    // The main window makes the last row the standard on code 3, so the sample must be in
    // place when the code arrives.
    int samplesAtCode = -1;
    // The connection is direct, as both objects live in one thread, so the lambda runs during the
    // emission and records how many samples exist at that moment.
    connect(&warehouse, &Warehouse::On_MyTree_click, this, [&] { samplesAtCode = model().samples().size(); });

    // The same record is clicked twice and must be added twice: the model goes from one sample to
    // two, then three. Each click gives one code and one change signal.
    for (int click = 1; click <= 2; ++click) {
        clickItem(treeOf(warehouse), findItem(treeOf(warehouse), {"standard", "Targets", "Sky"}));
        QCOMPARE(model().samples().size(), 1 + click);
        QCOMPARE(samplesAtCode, 1 + click);
        const kq::SampleEx &added = model().samples().last();
        QCOMPARE(added.name(0), QString("Sky"));
        QCOMPARE(added.origin(), int(kq::OriginStandardRecord));
        QCOMPARE(reflectances(added), fixtureSpectrum(30));
        QCOMPARE(added.sample().flag_spec, 1);
        QCOMPARE(clicks.size(), click);
        QCOMPARE(clicks.last()[0].toInt(), 3);
        QCOMPARE(clicks.last()[1].toStringList(), QStringList({"standard", "Targets", "Sky"}));
        QCOMPARE(changes.size(), click);
    }
}

void TestWarehouse::recordsLoadTheirOwnRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<int>>("numeros");
    // Same name twice, and the same (file, number) key twice after table edits.
    QTest::newRow("standards, same name") << "STANDARD" << "standard" << QStringList{"Twin", "Twin"}
                                          << QVector<int>{1, 2};
    QTest::newRow("standards, same key") << "STANDARD" << "standard" << QStringList{"First", "Second"}
                                         << QVector<int>{3, 3};
    QTest::newRow("spectra, same name") << "SPECTRES" << "spectrum" << QStringList{"Twin", "Twin"}
                                        << QVector<int>{1, 2};
    QTest::newRow("recipes, same key") << "FORMULES" << "formula" << QStringList{"First", "Second"}
                                       << QVector<int>{5, 5};
}

void TestWarehouse::recordsLoadTheirOwnRow()
{
    QFETCH(QString, table);
    QFETCH(QString, module);
    QFETCH(QStringList, names);
    QFETCH(QVector<int>, numeros);
    for (int i = 0; i < names.size(); ++i) {
        // The first row starts at 10 and the second at 50, which makes the first band identify the
        // row even when the names are equal.
        QVERIFY(insertRecord(table, "Lot", numeros[i], names[i], 10 + 40 * i));
    }
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QTreeWidgetItem *file = findItem(treeOf(warehouse), {module, "Lot"});
    QVERIFY(file);
    QCOMPARE(file->childCount(), 2);
    QSet<double> firstBands;
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *record = file->child(i);
        // A click loads a record only in the standard module; spectra and recipes are loaded by
        // the context menu, which must offer just this one action.
        if (table == "STANDARD")
            clickItem(treeOf(warehouse), record);
        else
            QCOMPARE(contextMenu(treeOf(warehouse), record, "action_make_a_sample"),
                     QStringList{"action_make_a_sample"});
        QCOMPARE(model().samples().size(), i + 1);
        const kq::SampleEx &added = model().samples().last();
        QCOMPARE(added.name(0), record->text(0));
        firstBands << added.sample().reflectance[0];
    }
    // Compared as a set because the order of two items with equal texts is not fixed. If both
    // items loaded the same row, the set would hold one value and the test would fail.
    QCOMPARE(firstBands, QSet<double>({10, 50}));
}

// Paths are lists of parts, and a slash inside a name must not split it. Joined with slashes, the
// file "a/b" and the record "b" of file "a" would both read "spectrum/a/b"; the rows are chosen to
// collide in this way.
void TestWarehouse::slashStaysInsideItsPart()
{
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "a/b", 1, "x/y", 20));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "a/b", 1, "c", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "a", 1, "b", 60));
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QTreeWidget *tree = treeOf(warehouse);
    QSignalSpy clicks(&warehouse, &Warehouse::On_MyTree_click);

    clickItem(tree, findItem(tree, {"spectrum", "a/b"}));
    QCOMPARE(clicks.size(), 1);
    // Code 1 means that the click was taken as one on a spectral file. Had the path been read as
    // record "b" of file "a", nothing would have been emitted.
    QCOMPARE(clicks[0][0].toInt(), 1);
    QCOMPARE(clicks[0][1].toStringList(), QStringList({"spectrum", "a/b"}));

    clickItem(tree, findItem(tree, {"standard", "a/b", "x/y"}));
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks[1][0].toInt(), 3);
    QCOMPARE(clicks[1][1].toStringList(), QStringList({"standard", "a/b", "x/y"}));
    QCOMPARE(reflectances(model().samples().last()), fixtureSpectrum(20));

    contextMenu(tree, findItem(tree, {"spectrum", "a/b", "c"}), "action_make_a_sample");
    QCOMPARE(model().samples().size(), 2);
    QCOMPARE(reflectances(model().samples().last()), fixtureSpectrum(10));
    // The file "a/b" holds one spectrum, so the count grows by one, from two to three. Loading
    // from file "a" instead would add "b", not "c".
    contextMenu(tree, findItem(tree, {"spectrum", "a/b"}), "action_make_a_sample_folder");
    QCOMPARE(model().samples().size(), 3);
    QCOMPARE(model().samples().last().name(0), QString("c"));
}

void TestWarehouse::goneRecordIsSkipped()
{
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 1, "Sky", 30));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Grass", 10));
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    model().addSample(kq::KeyboardEx("measured", fixtureSpectrum(5), kq::KeyboardEx::Reflectances));
    // Changed behind the tree's back: no updateDb() is emitted, so both items are still shown
    // while their rows are gone or altered.
    QVERIFY(m_fixture->exec("DELETE FROM STANDARD"));
    // The row keeps its file and number and only the name differs, yet it must not be loaded under
    // the old name.
    QVERIFY(m_fixture->exec("UPDATE SPECTRES SET nom = 'Renamed'"));
    QSignalSpy clicks(&warehouse, &Warehouse::On_MyTree_click);
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);

    // Has to be set before the click that causes the warning. It also acts as a check, since Qt
    // Test fails a test whose expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("STANDARD: record \"Sky\" \\(number 1\\) of \"Targets\" is "
                                                          "no longer stored"));
    clickItem(treeOf(warehouse), findItem(treeOf(warehouse), {"standard", "Targets", "Sky"}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SPECTRES: record \"Grass\".*no longer stored"));
    contextMenu(treeOf(warehouse), findItem(treeOf(warehouse), {"spectrum", "Batch", "Grass"}), "action_make_a_sample");

    // A failed load has no side effects: no code for the main window, no change signal, and the
    // earlier sample is still the last one.
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(model().samples().size(), 1);
    QCOMPARE(model().samples().last().name(0), QString("measured"));
}

void TestWarehouse::contextMenuActions_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("offered");
    // The marker that contextMenu() returns when no popup appears.
    const QStringList none{"(no menu)"};
    QTest::newRow("spectral file") << QStringList{"spectrum", "Demo samples"}
                                   << QStringList{"action_make_a_sample_folder"};
    // For this row and "standard record" the path stops at the file, and contextMenuActions()
    // picks its first record by the tag. "formula file" has the same path as "recipe" but tests
    // the file item itself.
    QTest::newRow("recipe") << QStringList{"formula", "Demo recipes"} << QStringList{"action_make_a_sample"};
    QTest::newRow("module") << QStringList{"spectrum"} << none;
    QTest::newRow("colorant") << QStringList{"colorant", "Demo colorants", "Red"} << none;
    QTest::newRow("standard file") << QStringList{"standard", "Demo standards"} << none;
    QTest::newRow("standard record") << QStringList{"standard", "Demo standards"} << none;
    QTest::newRow("formula file") << QStringList{"formula", "Demo recipes"} << none;
    QTest::newRow("colorant file") << QStringList{"colorant", "Demo colorants"} << none;
}

void TestWarehouse::contextMenuActions()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, offered);
    useDemoDatabase();
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QTreeWidgetItem *item = findItem(treeOf(warehouse), path);
    QVERIFY(item);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == "recipe" || tag == "standard record")
        item = item->child(0);
    // No action name is passed, so contextMenu() only lists the entries and closes the menu.
    // Merely opening it must not add a sample.
    QCOMPARE(contextMenu(treeOf(warehouse), item), offered);
    QVERIFY(model().samples().isEmpty());
}

void TestWarehouse::recordActionMakesSample()
{
    useDemoDatabase();
    // Takes the expected values straight from the table. value(0) gives an empty list when no row
    // matches, which the size check then reports.
    const QVariantList recipe = m_fixture->rows("SELECT nom, ref400, ref710 FROM FORMULES "
                                                "WHERE fichier = 'Demo recipes' ORDER BY rowid LIMIT 1")
                                    .value(0);
    QCOMPARE(recipe.size(), 3);
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);
    contextMenu(treeOf(warehouse), findItem(treeOf(warehouse), {"formula", "Demo recipes", recipe[0].toString()}),
                "action_make_a_sample");
    QCOMPARE(model().samples().size(), 1);
    const kq::SampleEx &added = model().samples().first();
    QCOMPARE(added.name(0), recipe[0].toString());
    // A recipe gets the same origin as a spectrum; there is no separate one for the formula
    // module.
    QCOMPARE(added.origin(), int(kq::OriginSpectrumRecord));
    QCOMPARE(added.sample().reflectance[0], recipe[1].toDouble());
    // The bands run in steps of 10 from 400, so ref710 is at index (710 - 400) / 10 = 31.
    QCOMPARE(added.sample().reflectance[31], recipe[2].toDouble());
    QCOMPARE(changes.size(), 1);
}

void TestWarehouse::fileActionLoadsWholeFileOnce()
{
    // Stored out of number order and with a row of another file in between, to check both the
    // order of loading and the filter on the file.
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 2, "Twin", 10));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Other", 1, "Elsewhere", 90));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Twin", 20));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 3, "Single", 30));
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    model().addSample(kq::KeyboardEx("measured", fixtureSpectrum(5), kq::KeyboardEx::Reflectances));
    QSignalSpy changes(&model(), &kq::QualityControlEx::sampleChanged);

    contextMenu(treeOf(warehouse), findItem(treeOf(warehouse), {"spectrum", "Batch"}), "action_make_a_sample_folder");

    // One signal for the whole file, although three samples are added.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(model().samples().size(), 4);
    QCOMPARE(model().samples().first().origin(), int(kq::OriginNone));
    const QStringList names{"Twin", "Twin", "Single"};
    // The order of insertion. Ordered by number, the spectra would start at 20, 10, 30.
    const double firsts[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        // Index 0 is the "measured" sample that was there before, so the loaded ones start at 1.
        const kq::SampleEx &added = model().samples().at(1 + i);
        QCOMPARE(added.name(0), names[i]);
        QCOMPARE(reflectances(added), fixtureSpectrum(firsts[i]));
        QCOMPARE(added.origin(), int(kq::OriginSpectrumRecord));
    }
}

void TestWarehouse::reloadsOnUpdateDb()
{
    Warehouse warehouse;
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 1, "Sky", 30));
    // The row was stored after the tree was built, and the tree does not notice it by itself.
    QVERIFY(!findItem(treeOf(warehouse), {"standard", "Targets", "Sky"}));
    emit kq::TxSql::instance().updateDb();
    // Checked directly after the emit, without running the event loop, so the reload must be
    // finished when updateDb() returns.
    QVERIFY(findItem(treeOf(warehouse), {"standard", "Targets", "Sky"}));
}

// Another program holding the file: the tree keeps what it showed, whether it was built or
// told to reload then, and reads the database by itself once the file is free.
void TestWarehouse::heldDatabaseIsReadOnceFree()
{
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Grass", 10));
    // Closes the program's own database access before the lock is taken, so that the Warehouse
    // below meets the file while it is held.
    kq::TxSql::instance().close();
    auto lock = std::make_unique<DatabaseLock>(m_fixture->path());
    QVERIFY(lock->isHeld());
    Warehouse warehouse;
    QVERIFY(!findItem(treeOf(warehouse), {"spectrum", "Batch"}));
    lock.reset();
    // The wait runs the event loop, in which the tree has to retry without another signal. It ends
    // as soon as the item appears, and fails after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(treeOf(warehouse), {"spectrum", "Batch", "Grass"}), 30000);

    // Second case: a tree that already shows rows. The new row has to be stored while the file is
    // free, before the lock is taken again.
    QVERIFY(m_fixture->insertSpectrum("STANDARD", "Targets", 1, "Sky", 30));
    lock = std::make_unique<DatabaseLock>(m_fixture->path());
    QVERIFY(lock->isHeld());
    emit kq::TxSql::instance().updateDb();
    // The failed reload must leave the old items in place instead of emptying the tree.
    QVERIFY(findItem(treeOf(warehouse), {"spectrum", "Batch", "Grass"}));
    lock.reset();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(treeOf(warehouse), {"standard", "Targets", "Sky"}), 30000);
}

void TestWarehouse::chineseTexts()
{
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier) VALUES (1, 'Red', 'Paints')"));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", "Batch", 1, "Grass", 10));
    Warehouse warehouse;
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QSignalSpy clicks(&warehouse, &Warehouse::On_MyTree_click);
    QTranslator translator;
    QVERIFY(translator.load(":/Language/Tintrix_zh.qm"));
    QCoreApplication::installTranslator(&translator);
    // Widgets learn of a new language through posted events, so the title changes only once the
    // event loop has run.
    QTRY_COMPARE(warehouse.windowTitle(), QString("模块"));
    QTreeWidget *tree = treeOf(warehouse);
    // From here on the texts and signals are collected while the Chinese translator is installed;
    // they are compared only after it has been removed and the window is back in English.
    const QString header = tree->headerItem()->text(0);
    QStringList modules;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        modules << tree->topLevelItem(i)->text(0);
    modules.sort();
    // The lookup must accept the translated module name as well, since that is the text the tree
    // items carry now.
    const QString table = Warehouse::moduleTable(QStringLiteral("颜料"));
    clickItem(tree, findItem(tree, {"颜料", "Paints"}));
    const QStringList offered = contextMenu(tree, findItem(tree, {"样品", "Batch"}));
    QString actionText;
    for (QAction *action : warehouse.findChildren<QAction *>())
        actionText = action->text();
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(warehouse.windowTitle(), QString("Form"));

    QCOMPARE(header, QString("库管理"));
    QStringList expected{"样品", "标样", "配方", "颜料"};
    expected.sort();
    QCOMPARE(modules, expected);
    QCOMPARE(table, QString("MATIERES"));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), 0);
    // The path holds the texts as shown, so the module part is Chinese too, while the code is the
    // same as in English.
    QCOMPARE(clicks[0][1].toStringList(), QStringList({"颜料", "Paints"}));
    QCOMPARE(offered, QStringList{"action_make_a_sample_folder"});
    QCOMPARE(actionText, QString("制作试样"));
    // Removing the translator has to rename the module items back, with their files still below
    // them.
    QVERIFY(findItem(tree, {"colorant", "Paints"}));
}


// The tree beside the quality-control window is narrow: a name it cannot show whole
// shows whole as its tool tip.
void TestWarehouse::namesTooLongForTheTreeHaveToolTips()
{
    const QString longFile = QStringLiteral("Demo white and black letdowns of the spring series");
    const QString longName = QStringLiteral("Demo white and black letdown at 12.5 % in the long base");
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", longFile, 1, longName, 40));
    QVERIFY(m_fixture->insertSpectrum("SPECTRES", longFile, 2, "Short", 40));
    Warehouse warehouse;
    // Narrow enough that the two long texts cannot fit, while "Short" can.
    warehouse.resize(170, 400);
    warehouse.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warehouse));
    QTreeWidget *tree = treeOf(warehouse);
    // Records in collapsed files have no visible rectangle to measure.
    tree->expandAll();
    int tooLong = 0;
    for (QTreeWidgetItem *item : {findItem(tree, {"spectrum", longFile}), findItem(tree, {"spectrum", longFile, longName}),
                                  findItem(tree, {"spectrum", longFile, "Short"})}) {
        QVERIFY(item);
        const QRect shown = tree->visualItemRect(item);
        const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
        // A text counts as shown whole only if it fits its item and the item itself ends inside
        // the viewport, because a wide column can run past the right edge.
        if (needed <= shown.width() && shown.right() <= tree->viewport()->width())
            continue;
        ++tooLong;
        QCOMPARE(item->toolTip(0), item->text(0));
    }
    // Exactly the long file and the long record must be cut off. Without this count the test would
    // pass with no tool tip checked if everything happened to fit.
    QCOMPARE(tooLong, 2);
}

// Supplies a main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWarehouse)
#include "TestWarehouse.moc"
