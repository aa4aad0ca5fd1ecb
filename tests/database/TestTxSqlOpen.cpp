/*
 * Opens databases through kq::TxSql in the application folder of a fixture and checks which file
 * is chosen, what a failure reports and what remains on disk. Each test fills the Databases folder
 * with files that carry their own name in MATIERES, so a single query tells which one was opened.
 * Fatal stops are collected by FatalStopFixture, and a test that foresees one calls expect()
 * before the failing call. The real end of the program cannot run inside the test, so one test
 * starts this executable again and lets the child end.
 */
#include "DatabaseFixture.h"
#include "FatalStopFixture.h"
#include "ProgramEnd.h"
#include "TxSql.h"

#include "AppFolder.h"
#include "MessageBox.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QtTest>

#include <cstdio>

// Which file the program opens, and what happens when it cannot: the message, the saved
// list and a non-zero end, with nothing created or changed on disk.
class TestTxSqlOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosesFile_data();
    void choosesFile();
    void noDatabaseFileEnds();
    void notADatabaseStaysUnchanged();
    void deletedDatabaseIsNotRecreated();
    void queryReopensWithCurrentSetting();
    void modelsSurviveReopen();
    void failedStatementEnds();
    void quietMethodsDoNotEnd();
    void processEndsAfterMessage();
    void failingOpenInChild();

private:
    // A database whose only colorant file is named after the database file.
    void makeDatabase(const QString &name);
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<FatalStopFixture> m_failures;
};

namespace {

// Set in the child process that ends; it holds the parent's application folder.
const char childFolder[] = "TINTRIX_ENDING_FOLDER";

} // namespace

// The child gets no fixtures: it works in the parent's folder and installs the real program end,
// so m_fixture and m_failures stay null there.
void TestTxSqlOpen::init()
{
    if (qEnvironmentVariableIsSet(childFolder))
        return;
    m_fixture = std::make_unique<DatabaseFixture>();
    // The fixture starts with a database at path(). Removing it leaves the Databases folder empty,
    // which noDatabaseFileEnds() and the file lists of choosesFile() rely on.
    QVERIFY(QFile::remove(m_fixture->path()));
    m_failures = std::make_unique<FatalStopFixture>();
}

void TestTxSqlOpen::cleanup()
{
    m_fixture.reset();
    m_failures.reset();
}

// The later exec() must reach the new file, hence setCurrent() before it. A QVERIFY that fails
// here leaves this helper alone, and the calling test goes on.
void TestTxSqlOpen::makeDatabase(const QString &name)
{
    QVERIFY(m_fixture->createDatabase(name));
    m_fixture->setCurrent(name);
    QVERIFY(m_fixture->exec("INSERT INTO MATIERES (numero, nom, fichier) VALUES (1, 'c', ?)", {name}));
}

void TestTxSqlOpen::choosesFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened");
    const QStringList three{"c.db", "B.sqlite", "a.db"};
    // The first name wins when letter case is ignored: a.db, B.sqlite, c.db. Compared by character
    // code, B.sqlite would come first.
    QTest::newRow("no setting") << three << "" << "a.db";
    QTest::newRow("setting found") << three << "c.db" << "c.db";
    QTest::newRow("setting missing") << three << "missing.db" << "a.db";
    // The setting must match the file name exactly. "C.db" does not find c.db, so the choice falls
    // back to the first name, a.db.
    QTest::newRow("other letter case") << three << "C.db" << "a.db";
    QTest::newRow("case ignored in order") << QStringList{"b.db", "A.sqlite"} << "" << "A.sqlite";
    // In a database URI, # starts a fragment, ? starts options and %41 means A. The name must
    // reach SQLite as a plain path or with these characters escaped, or another file would be
    // meant.
    QTest::newRow("URI characters in the name") << QStringList{"Paint #1 100%41?mode=ro.db"} << ""
                                                << "Paint #1 100%41?mode=ro.db";
    QTest::newRow("chinese name") << QStringList{"涂料.sqlite"} << "涂料.sqlite" << "涂料.sqlite";
    // Files ending in .DB or .SQLITE are not candidates, even when the setting names one, so
    // z.sqlite is opened although it sorts last.
    QTest::newRow("upper-case extensions") << QStringList{"X.DB", "Y.SQLITE", "z.sqlite"} << "X.DB" << "z.sqlite";
}

void TestTxSqlOpen::choosesFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    for (const QString &file : files)
        makeDatabase(file);
    m_fixture->chooseDatabase(setting);
    // No open() comes first: the query itself opens the database.
    QCOMPARE(kq::TxSql::instance().colorantFiles(), QStringList{opened});
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlOpen::noDatabaseFileEnds()
{
    // A failed open must not announce a database change, so the spy has to count 0.
    QSignalSpy changes(&kq::TxSql::instance(), &kq::TxSql::updateDb);
    m_failures->expect();
    kq::TxSql::instance().open();
    QCOMPARE(m_failures->messages().size(), 1);
    QVERIFY(m_failures->messages().at(0).startsWith("OPen sql failed!\r\n"));
    QVERIFY(!kq::TxSql::instance().database.isOpen());
    // SQLite creates a missing file by default when it opens one; the empty folder shows that this
    // did not happen.
    QVERIFY(QDir(m_fixture->databasesFolder()).isEmpty());
    QCOMPARE(changes.count(), 0);
}

void TestTxSqlOpen::notADatabaseStaysUnchanged()
{
    // 24 bytes repeated 200 times give 4800, well beyond the 100 bytes of an SQLite header. SQLite
    // reads that header at the first access rather than on opening, so the fault has to be
    // provoked before the open counts as successful.
    const QByteArray bytes = QByteArray("This is not a database.\n").repeated(200);
    QVERIFY(m_fixture->folder().writeFile("Databases/Test.sqlite", bytes));
    m_failures->expect();
    QVERIFY(kq::TxSql::instance().colorantFiles().isEmpty());
    QCOMPARE(m_failures->messages().size(), 1);
    QVERIFY(m_failures->messages().at(0).startsWith("OPen sql failed!\r\n"));
    QVERIFY(m_failures->messages().at(0).contains("not a database"));
    QCOMPARE(fileBytes(m_fixture->path()), bytes);
}

void TestTxSqlOpen::deletedDatabaseIsNotRecreated()
{
    makeDatabase("Test.sqlite");
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.colorantFiles(), QStringList{"Test.sqlite"});
    QVERIFY(QFile::remove(m_fixture->path()));
    // The connection is still open on the removed file. The result is not checked; what matters is
    // that the one message counted below comes from the query after close().
    sql.colorantFiles();
    sql.close();
    m_failures->expect();
    QVERIFY(sql.colorantFiles().isEmpty());
    QCOMPARE(m_failures->messages().size(), 1);
    QVERIFY(m_failures->messages().at(0).startsWith("OPen sql failed!\r\n"));
    QVERIFY(QDir(m_fixture->databasesFolder()).isEmpty());
}

// The setting is read when the database is opened, not at each query, so a new choice takes effect
// after close().
void TestTxSqlOpen::queryReopensWithCurrentSetting()
{
    makeDatabase("one.db");
    makeDatabase("two.db");
    m_fixture->chooseDatabase("two.db");
    kq::TxSql &sql = kq::TxSql::instance();
    QCOMPARE(sql.colorantFiles(), QStringList{"two.db"});
    m_fixture->chooseDatabase("one.db");
    QCOMPARE(sql.colorantFiles(), QStringList{"two.db"}); // still open on two.db
    sql.close();
    QCOMPARE(sql.colorantFiles(), QStringList{"one.db"});
}

// A model keeps its own QSqlDatabase handle to the connection. Reopening must therefore keep that
// connection and change its file; removing and adding it again would leave the model with an
// invalid handle.
void TestTxSqlOpen::modelsSurviveReopen()
{
    makeDatabase("one.db");
    makeDatabase("two.db");
    m_fixture->chooseDatabase("one.db");
    kq::TxSql &sql = kq::TxSql::instance();
    sql.open();
    QSqlTableModel model(nullptr, sql.database);
    model.setTable("MATIERES");
    QVERIFY(model.select());
    // Column 2 is fichier, which makeDatabase() filled with the name of the file.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("one.db"));

    m_fixture->chooseDatabase("two.db");
    sql.open();
    QVERIFY(model.select());
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("two.db"));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{"QSQLITE"});
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlOpen::failedStatementEnds()
{
    // A database without the colorant table: the query itself fails.
    makeDatabase("Test.sqlite");
    QVERIFY(m_fixture->exec("DROP TABLE MATIERES"));
    m_failures->expect();
    QVERIFY(kq::TxSql::instance().colorantFiles().isEmpty());
    QCOMPARE(m_failures->messages().size(), 1);
    QVERIFY(m_failures->messages().at(0).contains("no such table: MATIERES"));
    // The reported text ends with the statement that failed, after a space.
    QVERIFY(m_failures->messages().at(0).endsWith(" SELECT DISTINCT fichier FROM MATIERES"));
}

// These methods report failure through what they return, without a fatal stop. recordList()
// empties its lists even when the statement fails, while selectColumns() leaves the result
// untouched.
void TestTxSqlOpen::quietMethodsDoNotEnd()
{
    makeDatabase("Test.sqlite");
    QVERIFY(m_fixture->exec("DROP TABLE SPECTRES"));
    kq::TxSql &sql = kq::TxSql::instance();
    QVector<QString> names{"stale"};
    QVector<int> numeros{7};
    sql.recordList("SPECTRES", "F", names, numeros);
    QVERIFY(names.isEmpty() && numeros.isEmpty());
    QVERIFY(sql.reflectanceByNumero("SPECTRES", "F", 1).isEmpty());
    QCOMPARE(sql.rowCount("SELECT * FROM SPECTRES"), 0);
    QVERIFY(!sql.execute("DELETE FROM SPECTRES"));
    QVector<QList<QVariant>> result{{QVariant(1)}};
    QVERIFY(!sql.selectColumns("SELECT nom FROM SPECTRES", {}, {"nom"}, result));
    QCOMPARE(result, (QVector<QList<QVariant>>{{QVariant(1)}}));
    QVERIFY(m_failures->messages().isEmpty());
}

void TestTxSqlOpen::processEndsAfterMessage()
{
    // m_fixture is null in the child, and without this guard a child that ran the whole class
    // would start another one.
    if (qEnvironmentVariableIsSet(childFolder))
        QSKIP("this is the child");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childFolder, m_fixture->folder().path());
    child.setProcessEnvironment(environment);
    // The function name as argument makes Qt Test run that one function.
    child.start(QCoreApplication::applicationFilePath(), {"failingOpenInChild"});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Qt Test returns the number of failed tests, so 1 alone could also mean an ordinary failure.
    // The printed box text and the missing "went on" tell the two apart.
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(output.contains("box: OPen sql failed!"), qPrintable(output));
    QVERIFY(!output.contains("went on"));
    // The list was saved after the message and before the end.
    QCOMPARE(fileBytes(m_fixture->folder().filePath("qc.dat")), QByteArray("saved"));
}

void TestTxSqlOpen::failingOpenInChild()
{
    if (!qEnvironmentVariableIsSet(childFolder))
        QSKIP("runs in the child of processEndsAfterMessage");
    const QString folder = qEnvironmentVariable(childFolder);
    tx::setApplicationFolder(folder);
    QDir::setCurrent(folder); // the log of the ending lands there too
    setMessageBoxObserver([folder](QMessageBox &box) {
        std::printf("box: %s\n", qPrintable(box.text()));
        // Output to a pipe is buffered, so it is flushed here rather than left to the way the
        // process ends.
        std::fflush(stdout);
        // Closes the modal box, which would otherwise wait for a click until the parent's 60
        // seconds run out.
        box.done(QMessageBox::Ok);
    });
    installProgramEnd();
    registerFatalStopSaver([folder] {
        QFile list(folder + "/qc.dat");
        if (list.open(QIODevice::WriteOnly))
            list.write("saved");
    });
    // The parent's init() emptied the Databases folder, so this open fails. The next line is
    // reached only if the program did not end.
    kq::TxSql::instance().open();
    std::printf("went on\n");
}

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// after it.
QTEST_MAIN(TestTxSqlOpen)
#include "TestTxSqlOpen.moc"
