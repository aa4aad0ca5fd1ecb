/*
 * Drives whole runs of AutoColorMatchEx on real threads and checks its signals, its recipes and
 * its return to the calling thread. Each test fills colorant files in a fresh database, in most
 * cases sets a standard in the shared model, and starts the worker through RecordedRun, which
 * hands over a database path and a snapshot of the model and collects the queued signals. A run
 * counts as over once toStop has arrived, and the tests read results and progress after that.
 * SearchGate holds a run midway for the tests that stop it or watch the event loop.
 */
#include "DefaultKernelSet.h"
#include "FormulationFixture.h"

#include "AutoColorMatchEx.h"
#include "QualityControlEx.h"
#include "TxSql.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace formulationFixture;

namespace {

using kq::model;

// One run of the worker as its window starts it: inputs, a new thread that deletes itself
// when finished, run() through the thread's start. The signals are recorded on the test's
// thread in the order they arrive.
class RecordedRun : public QObject
{
public:
    // Each connection is queued and has this object as its context, so the lambdas run one after
    // another in the event loop of the thread that made the recorder, and the members need no
    // lock. Nothing is recorded unless that loop runs.
    explicit RecordedRun(AutoColorMatchEx &worker)
        : m_worker(worker)
    {
        auto record = [this](const char *name) { return [this, name] { signalNames << QLatin1String(name); }; };
        connect(&worker, &AutoColorMatchEx::toStarting, this, record("toStarting"), Qt::QueuedConnection);
        connect(&worker, &AutoColorMatchEx::showWarning, this, record("showWarning"), Qt::QueuedConnection);
        connect(&worker, &AutoColorMatchEx::toStop, this, [this] {
            signalNames << QStringLiteral("toStop");
            // Read while toStop is being handled: by then the worker must already be back on the
            // test's thread.
            workerThreadAtStop = m_worker.thread();
        }, Qt::QueuedConnection);
        connect(&worker, &AutoColorMatchEx::progress, this, [this](double value) {
            // Twenty-two progress signals in a row add one name but twenty-two values, which lets
            // a test compare signalNames with a fixed list.
            if (signalNames.isEmpty() || signalNames.last() != QLatin1String("progress"))
                signalNames << QStringLiteral("progress");
            progress << value;
        }, Qt::QueuedConnection);
        connect(&worker, &AutoColorMatchEx::top10Result, this, [this](QVector<kq::FormulaEx> *list) {
            signalNames << QStringLiteral("top10Result");
            // Copied at once, so nothing kept here depends on how long the list behind the pointer
            // lives.
            results = *list;
        }, Qt::QueuedConnection);
        connect(&worker, &AutoColorMatchEx::missingCoefficients, this, [this](const QString &colorant, const QString &file) {
            signalNames << QStringLiteral("missingCoefficients");
            missing = QStringList{colorant, file};
        }, Qt::QueuedConnection);
    }

    void start(const QString &databasePath = kq::TxSql::instance().databasePath())
    {
        // A stopped run leaves the flag set, so it has to be cleared before the worker is used
        // again.
        m_worker.setStopFlag(false);
        // The snapshot is taken on the calling thread before the run's thread starts, which gives
        // the run fixed inputs while the model may go on changing.
        m_worker.setRunInputs(databasePath, model().snapshot());
        startRunThread(&m_worker);
    }

    bool ended() const { return signalNames.contains(QStringLiteral("toStop")); }

    QStringList signalNames; // a run of progress signals counts once
    QVector<double> progress;
    QVector<kq::FormulaEx> results;
    QStringList missing;
    QThread *workerThreadAtStop = nullptr;

private:
    AutoColorMatchEx &m_worker;
};

// Runs to the end and hands back what it recorded.
std::unique_ptr<RecordedRun> completeRun(AutoColorMatchEx &worker)
{
    auto run = std::make_unique<RecordedRun>(worker);
    run->start();
    // On failure the macro leaves with a bare return, which a function returning a pointer does
    // not allow, so a void lambda takes it. After a timeout the test is marked as failed, but the
    // caller still receives the unfinished record. The wait also processes events, without which
    // no queued signal would arrive.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(run->ended(), 60000); }();
    return run;
}

QStringList namesOf(const kq::FormulaEx &recipe)
{
    QStringList names;
    for (const kq::FormulaColorant &colorant : recipe.colorants())
        names << colorant.colorant();
    return names;
}

// The names of every combination of each size in turn, in lexicographic order of their
// positions: ABCD, ABCE, ... for sizes 4, 5, 6 of A to F.
QStringList evaluationOrder(const QStringList &names, const QVector<int> &sizes)
{
    QStringList order;
    // Goes depth first and starts each level after the position chosen last, so no name repeats
    // within a set and no set comes twice. Size 2 of A to D gives AB, AC, AD, BC, BD, CD. A branch
    // that runs out of names adds nothing. It is a std::function because it has to call itself.
    std::function<void(int, int, QString)> extend = [&](int size, int next, const QString &prefix) {
        // The length of the prefix serves as the count of chosen names, which holds only for names
        // of one letter.
        if (prefix.size() == size) {
            order << prefix;
            return;
        }
        for (int i = next; i < names.size(); ++i)
            extend(size, i + 1, prefix + names[i]);
    };
    for (int size : sizes)
        extend(size, 0, QString());
    return order;
}

// The standard of most tests: four of the synthetic colorants in known fractions.
void setStandard()
{
    setMixedStandard({0, 2, 3, 4}, {0.6, 0.2, 0.1, 0.1});
}

} // namespace

class TestAutoColorMatchEx : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noStandardWarnsOnly();
    void runSizesAndOrder_data();
    void runSizesAndOrder();
    void identicalColorantsKeepTheOrderOfEvaluation();
    void recipesStayWithinTheirFile();
    void missingCoefficientRowEndsBeforeMatching_data();
    void missingCoefficientRowEndsBeforeMatching();
    void unreadableDatabaseMatchesNothing();
    void stopMidRunReportsNothing();
    void anyThreadCountGivesTheSameRecipes();
    void eventLoopRunsWhileMatching();

private:
    std::unique_ptr<DatabaseFixture> m_database;
    std::unique_ptr<AutoColorMatchEx> m_worker;
};

void TestAutoColorMatchEx::init()
{
    m_database = std::make_unique<DatabaseFixture>();
    model().clear();
    // Opened once the fixture exists, since start() takes its default database path from this
    // instance; cleanup() goes the other way round and closes it before the fixture is destroyed.
    kq::TxSql::instance().open();
    m_worker = std::make_unique<AutoColorMatchEx>();
}

// Every run handed the worker back: it is deleted on the thread it belongs to.
void TestAutoColorMatchEx::cleanup()
{
    QCOMPARE(m_worker->thread(), QThread::currentThread());
    m_worker.reset();
    // An empty gate, so that none carries over into the next test.
    tx::setRecipeSearchGate({});
    model().clear();
    kq::TxSql::instance().close();
    m_database.reset();
}

void TestAutoColorMatchEx::noStandardWarnsOnly()
{
    // The six colorants would be enough for a run, so the lack of a standard is what ends it:
    // toStarting does not come, yet the worker is handed back.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    const auto run = completeRun(*m_worker);
    QCOMPARE(run->signalNames, (QStringList{"showWarning", "toStop"}));
    QCOMPARE(run->workerThreadAtStop, QThread::currentThread());
}

void TestAutoColorMatchEx::runSizesAndOrder_data()
{
    QTest::addColumn<QVector<int>>("fileSizes");
    QTest::addColumn<bool>("coordinates");
    QTest::addColumn<int>("combinations");
    QTest::addColumn<int>("largest");
    QTest::newRow("six colorants: 15 + 6 + 1") << QVector<int>{6} << true << 22 << 6;
    QTest::newRow("four colorants: one recipe") << QVector<int>{4} << true << 1 << 4;
    // The file of five gives 5 recipes of four and 1 of five, the file of three gives none.
    // Pooled, the eight colorants would give 70 + 56 + 28 = 154.
    QTest::newRow("three beside five") << QVector<int>{3, 5} << true << 6 << 5;
    // Five colorants in all, but no single file has the four that the smallest recipe needs.
    QTest::newRow("no file reaches four") << QVector<int>{3, 2} << true << 0 << 0;
    QTest::newRow("no colorant file") << QVector<int>{} << true << 0 << 0;
    // Curve matching starts at pairs: 6 + 4 + 1 = 11, and sizes 5 and 6 add nothing with four
    // colorants.
    QTest::newRow("curve: sizes 2 to 6 of four") << QVector<int>{4} << false << 11 << 4;
}

// progress rises to 10000 in ten-thousandths of the combinations; the best recipes come
// sorted, each of a size the mode allows and matched the mode's way.
void TestAutoColorMatchEx::runSizesAndOrder()
{
    QFETCH(QVector<int>, fileSizes);
    QFETCH(bool, coordinates);
    QFETCH(int, combinations);
    QFETCH(int, largest);
    for (int file = 0; file < fileSizes.size(); ++file)
        QVERIFY(addColorantFile(*m_database, QStringLiteral("File %1").arg(file), fileSizes[file], 0, 0.04 - 0.01 * file));
    setStandard();
    m_worker->setCoordinateMode(coordinates);
    QCOMPARE(m_worker->coordinateMode(), coordinates);
    const auto run = completeRun(*m_worker);

    // Without combinations there is no progress signal, but top10Result still comes and carries an
    // empty list.
    const QStringList expected = combinations > 0 ? QStringList{"toStarting", "progress", "top10Result", "toStop"}
                                                  : QStringList{"toStarting", "top10Result", "toStop"};
    QCOMPARE(run->signalNames, expected);
    // One signal may cover several combinations, so there can be fewer signals than combinations
    // but not more.
    QVERIFY(run->progress.size() <= combinations);
    for (int i = 0; i < run->progress.size(); ++i) {
        // Turns the value back into a count: of 22 combinations, two done is 10000 * 2 / 22, and
        // this gives 2 again. The tolerance takes up the rounding.
        const double steps = run->progress[i] * combinations / 10000.0;
        QVERIFY2(std::fabs(steps - std::round(steps)) < 1e-9, "a whole number of combinations");
        QVERIFY(i == 0 || run->progress[i] > run->progress[i - 1]);
    }
    if (combinations > 0)
        QCOMPARE(run->progress.last(), 10000.0);
    // 22 and 11 combinations are cut to the best ten, 6, 1 and 0 come in full. The cast gives
    // std::min two values of one type.
    QCOMPARE(run->results.size(), std::min(combinations, int(AutoColorMatchEx::reportedRecipes)));
    QCOMPARE(m_worker->largestRecipeSize(), largest);
    const int smallest = coordinates ? 4 : 2;
    for (int i = 0; i < run->results.size(); ++i) {
        const kq::FormulaEx &recipe = run->results[i];
        // Asked the other way round, because neighbours with equal difference are allowed.
        QVERIFY(i == 0 || !kq::formulaLessThan(recipe, run->results[i - 1]));
        QVERIFY(recipe.colorants().size() >= smallest && recipe.colorants().size() <= 6);
        QCOMPARE(recipe.byCurve(), !coordinates);
        QVERIFY(std::isfinite(recipe.dE()));
    }
}

// Six copies of one colorant: every recipe of one size is the same mixture with the same
// difference, so within a size the recipes keep the order of evaluation, ABCD, ABCE, ...
void TestAutoColorMatchEx::identicalColorantsKeepTheOrderOfEvaluation()
{
    const QStringList names{"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(m_database->insertColorant(QStringLiteral("Same"), i + 1, names[i], colorantFixtures::synthetic(3)));
    setStandard();
    const auto run = completeRun(*m_worker);
    QCOMPARE(run->results.size(), 10);

    const QStringList order = evaluationOrder(names, {4, 5, 6});
    QCOMPARE(order.size(), 22);
    QCOMPARE(order.mid(0, 3), (QStringList{"ABCD", "ABCE", "ABCF"}));
    // The 15 combinations of four take positions 0 to 14, so the first of five stands at 15.
    QCOMPARE(order.mid(15, 2), (QStringList{"ABCDE", "ABCDF"}));
    for (int i = 1; i < run->results.size(); ++i) {
        const kq::FormulaEx &before = run->results[i - 1];
        const kq::FormulaEx &after = run->results[i];
        // The difference may change with the size of the recipe, so order of evaluation says
        // nothing across sizes.
        if (before.colorants().size() != after.colorants().size())
            continue;
        QVERIFY(colorantFixtures::sameBits(before.dE(), after.dE()));
        // The strict comparison also rules out one recipe reported twice in a row.
        QVERIFY(order.indexOf(namesOf(before).join(QString())) < order.indexOf(namesOf(after).join(QString())));
    }
}

// Two files of five under different K1: each recipe is made of its own file's colorants
// and is what one optimiser call with that file's K1 and the model's ka2 to kd2 gives.
void TestAutoColorMatchEx::recipesStayWithinTheirFile()
{
    const DefaultKernelSet exactKernels; // bit for bit: the wider sets round otherwise
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 5, 0, 0.04));
    // The quotes in the name would break a query put together as plain text. The start index 5
    // gives this file colorants 5 to 9, so a part taken from the other file would show by its
    // name.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Inks 'n' 油墨"), 5, 5, 0.015));
    setStandard();
    model().setKa2(0.6);
    model().setKd2(0.45);
    const kq::ModelSnapshot snapshot = model().snapshot();
    const auto run = completeRun(*m_worker);
    QCOMPARE(run->results.size(), 10);

    for (const kq::FormulaEx &recipe : run->results) {
        const bool paints = recipe.colorantFile() == QStringLiteral("Paints");
        const int first = paints ? 0 : 5;
        // K1 comes from the file, 0.6 and 0.45 from the two calls above; 0.06 and 1.0 have to be
        // what the model holds after clear().
        const double coefficients[5] = {paints ? 0.04 : 0.015, 0.6, 0.06, 1.0, 0.45};
        tx::colorant colorants[6];
        tx::letdown mixture[6];
        const QVector<kq::FormulaColorant> parts = recipe.colorants();
        for (int j = 0; j < parts.size(); ++j) {
            // Numbers start again in each file and rise by 2: a number 4 above the first is the
            // third colorant, index 2 in Paints and 5 + 2 = 7 in the other file.
            const int index = first + (parts[j].numero() - colorantNumero(0)) / 2;
            QCOMPARE(parts[j].colorant(), colorantName(index));
            colorants[j] = colorantFixtures::synthetic(index);
        }
        tx::sample out;
        out.flag_spec = 1;
        double dE = 0.0;
        double meta = 0.0;
        double amounts[6] = {};
        tx::ksFactor factor;
        tx::RecipeWorkspace workspace;
        const tx::Recipe direct{colorants, mixture, int(parts.size()), &factor, coefficients};
        // One direct call on the same state of the model, outside the worker and its threads.
        // Equality to the last bit means that neither has any influence on a recipe.
        tx::matchByCoordinates(out, dE, meta, amounts, direct, snapshot, workspace);
        QVERIFY(colorantFixtures::sameBits(recipe.dE(), dE));
        QVERIFY(colorantFixtures::sameBits(recipe.mi, meta));
        for (int j = 0; j < parts.size(); ++j)
            QVERIFY(colorantFixtures::sameBits(parts[j].quantity(), amounts[j]));
    }
}

void TestAutoColorMatchEx::missingCoefficientRowEndsBeforeMatching_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("COEFK") << "COEFK";
    QTest::newRow("COEFS") << "COEFS";
}

void TestAutoColorMatchEx::missingCoefficientRowEndsBeforeMatching()
{
    QFETCH(QString, table);
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 5));
    // A table name cannot be bound as a parameter, so it is put into the text, while the number is
    // bound. Paints keeps its row of the same number, so the report has to name the right file.
    QVERIFY(m_database->exec(QStringLiteral("DELETE FROM %1 WHERE fichier = 'Other' AND numero = ?").arg(table),
                             {colorantNumero(3)}));
    setStandard();
    const auto run = completeRun(*m_worker);
    QCOMPARE(run->signalNames, (QStringList{"toStarting", "missingCoefficients", "toStop"}));
    QCOMPARE(run->missing, (QStringList{colorantName(3), QStringLiteral("Other")}));
    // Paints is complete and could have been matched; the missing row in the other file still ends
    // the run before the first combination.
    QVERIFY(run->progress.isEmpty());
}

// A file that is no database: the run ends with an empty list, the program goes on.
void TestAutoColorMatchEx::unreadableDatabaseMatchesNothing()
{
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    setStandard();
    auto run = std::make_unique<RecordedRun>(*m_worker);
    run->start(m_database->databasePath(QStringLiteral("Missing.sqlite")));
    QTRY_VERIFY_WITH_TIMEOUT(run->ended(), 60000);
    QCOMPARE(run->signalNames, (QStringList{"toStarting", "top10Result", "toStop"}));
    QVERIFY(run->results.isEmpty());
    // SQLite by default creates a file that is not there when it opens it; the run must leave none
    // behind.
    QVERIFY(!QFileInfo::exists(m_database->databasePath(QStringLiteral("Missing.sqlite"))));
}

// The gate holds the run; the stop flag set meanwhile ends it without a report, and the
// worker serves the next runs, complete or stopped, ten in a row.
void TestAutoColorMatchEx::stopMidRunReportsNothing()
{
    // Eight colorants give 70 + 56 + 28 = 154 combinations, so there is work left when the flag
    // goes in.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 8));
    setStandard();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const bool stop = attempt % 2 == 0;
        auto run = std::make_unique<RecordedRun>(*m_worker);
        {
            // The end of this block lets the run go on. The flag must be set before that, or the
            // run could finish and report first.
            SearchGate gate;
            run->start();
            QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
            QVERIFY(!run->ended());
            if (stop)
                m_worker->setStopFlag(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(run->ended(), 60000);
        QCOMPARE(run->workerThreadAtStop, QThread::currentThread());
        QCOMPARE(run->signalNames.contains(QStringLiteral("top10Result")), !stop);
        QCOMPARE(run->signalNames.last(), QStringLiteral("toStop"));
        // The run does not clear the flag itself; start() does so for the next one.
        QCOMPARE(m_worker->stopFlag(), stop);
        // 10000 would mean that all combinations were done in spite of the flag. No progress at
        // all is fine, since the stop may come before the first signal.
        if (stop)
            QVERIFY(run->progress.isEmpty() || run->progress.last() < 10000.0);
    }
}

void TestAutoColorMatchEx::anyThreadCountGivesTheSameRecipes()
{
    // Files of ten and seven colorants give 672 and 63 combinations, enough to keep sixteen
    // threads busy. These finish in no fixed order, so the ranking must not depend on who comes
    // first.
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 10));
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Other"), 7, 3, 0.02));
    setStandard();
    m_worker->setThreadCount(1);
    const auto serial = completeRun(*m_worker);
    m_worker->setThreadCount(16);
    const auto parallel = completeRun(*m_worker);
    QCOMPARE(serial->results.size(), 10);
    QVERIFY(colorantFixtures::sameRecipes(serial->results, parallel->results));
    QCOMPARE(serial->progress.last(), 10000.0);
    QCOMPARE(parallel->progress.last(), 10000.0);
}

// While the run is held the thread that started it keeps serving its events.
void TestAutoColorMatchEx::eventLoopRunsWhileMatching()
{
    QVERIFY(addColorantFile(*m_database, QStringLiteral("Paints"), 6));
    setStandard();
    RecordedRun run(*m_worker);
    int ticks = 0;
    QTimer timer;
    // An interval of 0 fires whenever the event loop comes round, so a hundred ticks show that the
    // loop turned while the search was held.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    {
        SearchGate gate;
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isHolding(), 60000);
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 100, 60000);
        QVERIFY(!run.ended());
        QVERIFY(gate.released() == 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.ended(), 60000);
    QVERIFY(run.signalNames.contains(QStringLiteral("top10Result")));
}

QTEST_MAIN(TestAutoColorMatchEx)
#include "TestAutoColorMatchEx.moc"
