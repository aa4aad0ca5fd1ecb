/*
 * Tests the automatic K/S fit at two levels: one worker run directly at a single band and compared
 * with precomputed numbers, and whole runs started through the dialog's button slot and awaited by
 * its signal. The letdowns come from the reference file with K tripled at chosen bands, which
 * gives a run a known error to repair and other bands to leave alone. All dialogs share one
 * working model, so it is emptied before and after every test. Tests that act during a run hold
 * the band jobs at a gate and open it before they wait for the end.
 */
#include "AutoFitHander.h"
#include "KsLessageCurve.h"
#include "KsReference.h"
#include "QualityControlEx.h"
#include "WidgetParts.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace ksreference;
using kq::model;

namespace {

constexpr int disturbedBand = 15; // 550 nm

// The tolerance scales with the expected value, so an expected 0 is met by exactly 0 and nothing
// else.
bool relativelyNear(double actual, double expected, double tolerance)
{
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

// The "with masstone" tints of ks_reference.py with their known K and S, the white's share
// as K_2 and S_2 and every flag set; the K of the tint at 0.25 is tripled at each band
// given.
QVector<tx::letdown> referenceLetdowns(const Reference &reference, const QVector<int> &disturbed, int count = 4)
{
    QVector<tx::letdown> letdowns;
    for (int i = 0; i < count; ++i) {
        const Reference::Tint &tint = reference.tints.at(i);
        tx::letdown record;
        record.cc = tint.cc;
        for (int band = 0; band < tx::bandCount; ++band) {
            // The file gives percent, the letdowns hold fractions.
            record.reflectance[band] = tint.percent.at(band) / 100;
            record.K[band] = reference.k.at(band) * tint.cc;
            record.S[band] = reference.s.at(band) * tint.cc;
            // The white makes up the rest of the mixture: at 0.25 it counts with 0.75 of its K and
            // S, and at 1 with none.
            record.K_2[band] = (1 - tint.cc) * reference.kw;
            record.S_2[band] = (1 - tint.cc) * reference.sw;
            record.flag_use_K[band] = 1;
            record.flag_use_S[band] = 1;
            // 0.25 has an exact binary form, so comparing for equality works here.
            if (tint.cc == 0.25 && disturbed.contains(band))
                record.K[band] *= 3;
        }
        letdowns << record;
    }
    return letdowns;
}

void useReferenceSet(const Reference &reference, const QVector<int> &disturbed, int count = 4)
{
    model().setLetdowns(referenceLetdowns(reference, disturbed, count));
    // One identity for each letdown, all the same colorant; its name returns in the names of the
    // predictions, such as "Blue 25".
    model().setLetdownIdentities(QVector<kq::ColorantIdentity>(
        count, kq::ColorantIdentity(QStringLiteral("Paints"), QStringLiteral("Blue"), QString(), QString())));
}

// Sum over the tints of |reference - predicted| at a band, in percent.
double errorAgainstReference(const Reference &reference, const QVector<kq::SampleEx> &predicted, int band)
{
    // Tints and predictions are paired by position, so both must be in the same order.
    double sum = 0;
    for (int i = 0; i < predicted.size(); ++i)
        sum += std::fabs(reference.tints.at(i).percent.at(band) - predicted.at(i).sample().reflectance[band]);
    return sum;
}

bool sameLetdowns(const QVector<tx::letdown> &a, const QVector<tx::letdown> &b)
{
    // Compares bit for bit, without tolerance. The sizes come first, so that memcmp stays within
    // both arrays.
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), sizeof(tx::letdown) * a.size()) == 0;
}

bool sameColorant(const tx::colorant &a, const tx::colorant &b)
{
    // Compares the coefficients and curve types of K and S; a difference elsewhere in the colorant
    // would not show.
    return std::memcmp(a.coefK, b.coefK, sizeof a.coefK) == 0 && std::memcmp(a.coefS, b.coefS, sizeof a.coefS) == 0
           && std::memcmp(a.typek, b.typek, sizeof a.typek) == 0 && std::memcmp(a.typeS, b.typeS, sizeof a.typeS) == 0;
}

// Holds every band job at its start until the test opens it. The jobs share the semaphores,
// so they stay valid after a failed check leaves the test early; cleanup() removes the hook
// once the dialog, and with it every job, is gone.
struct Gate
{
    struct Semaphores
    {
        QSemaphore entered;
        QSemaphore proceed;
    };
    std::shared_ptr<Semaphores> semaphores = std::make_shared<Semaphores>();
    // A short name for the shared semaphore. It must stay declared after the pointer it is
    // initialised from.
    QSemaphore &entered = semaphores->entered;

    Gate()
    {
        AutoFitHander::setTestGate([held = semaphores](int) {
            // Reports first and blocks afterwards, so a test that has acquired "entered" knows
            // that a job is in progress.
            held->entered.release();
            held->proceed.acquire();
        });
    }
    // Leaves far more permits than are waited for at that moment, so that jobs which start later,
    // even in a second run, pass without stopping.
    void open() { semaphores->proceed.release(1000); }
    // The tests declare the gate after the dialog, so it is destroyed first and lets held jobs go
    // before the dialog's own destruction.
    ~Gate() { open(); }
};

} // namespace

// The automatic K/S fit: one band's search against an independent computation, whole runs
// through the dialog's slot, and runs stopped or disturbed half-way.
class TestAutoFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchAtOneBandMatchesTheReference();
    void runRepairsTheDisturbedBand();
    void oneLetdownChangesNothing();
    void threadCountDoesNotChangeTheResult();
    void interfaceStaysLiveDuringARun();
    void closingMidRunAppliesNothing();
    void replacedWorkingSetEndsTheRun();
    void secondStartIsIgnored();

private:
    Reference m_reference;
};

void TestAutoFit::initTestCase()
{
    // The file is read once for all tests. If this fails, Qt Test runs none of them.
    QVERIFY(loadReference(m_reference));
}

void TestAutoFit::init()
{
    model().clear();
}

void TestAutoFit::cleanup()
{
    // The hook is static and would otherwise hold the jobs of later tests.
    AutoFitHander::setTestGate(nullptr);
    model().clear();
}

// Reference values from autofit_reference.py.
void TestAutoFit::searchAtOneBandMatchesTheReference()
{
    // The worker runs without a dialog, so the test fills in by hand the letdowns and the five
    // coefficients that it works with.
    AutoFitCopy copy;
    copy.letdowns = referenceLetdowns(m_reference, {disturbedBand});
    copy.saunderson[0] = 0.04;
    copy.saunderson[1] = 0.65;
    copy.saunderson[2] = 0.06;
    copy.saunderson[3] = 1.0;
    copy.saunderson[4] = 0.4;
    QThreadPool pool;
    AutoFitHander worker;
    // The spy stores signal arguments as QVariant, so the type must be registered before the spy
    // is made.
    qRegisterMetaType<AutoFitResult>();
    QSignalSpy finished(&worker, &AutoFitHander::finished);
    worker.startFit(copy, 1 + disturbedBand, 5.0, 2000, 3, 3, 550, &pool);
    // The job emits on the pool's thread and may be done before a spy's wait would begin:
    // wait for the job itself instead.
    QVERIFY(pool.waitForDone(60000));
    // The spy records on the emitting thread, so the signal is already counted here although no
    // event loop has run.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(worker.state(), 2);
    const auto result = finished.at(0).at(0).value<AutoFitResult>();
    QCOMPARE(result.outcome, AutoFitResult::Searched);
    QCOMPARE(result.wavelength, 550);

    // Seventeen significant digits restore a double exactly, so the comparison loses nothing to
    // the way the numbers are written.
    const double error = 0.97887349177640726;
    const double K[] = {0.29999999999999999, 5.6233081644204583, 0.13999999999999999, 0};
    const double S[] = {0.00041156293571159341, 0.59999999999999998, 0, 0.048000000000000001};
    QVERIFY2(relativelyNear(result.best.error, error, 1e-9), qPrintable(QString::number(result.best.error, 'g', 17)));
    QCOMPARE(result.best.K.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(relativelyNear(result.best.K.at(i), K[i], 1e-9), qPrintable(QString::number(i)));
        QVERIFY2(relativelyNear(result.best.S.at(i), S[i], 1e-9), qPrintable(QString::number(i)));
    }
}

void TestAutoFit::runRepairsTheDisturbedBand()
{
    useReferenceSet(m_reference, {disturbedBand});
    KsLessageCurve dialog;
    const double before = errorAgainstReference(m_reference, dialog.refitAll(false), disturbedBand);
    // Fixes the starting error, about 16.3 percent summed over four tints, so that the limit of 1
    // after the run proves a real repair.
    QVERIFY2(std::fabs(before - 16.318981324715843) < 1e-6, qPrintable(QString::number(before, 'g', 17)));
    const QVector<tx::letdown> letdownsBefore = model().letdowns();
    const int recordsBefore = model().recordHistory().size();
    auto *progress = part<QProgressBar>(dialog, "progressBar");
    QVector<int> steps;
    // Connected before the start, so that no step of the bar is missed.
    connect(progress, &QProgressBar::valueChanged, this, [&steps](int value) { steps << value; });
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);

    dialog.on_pushButton_auto_fit_clicked();
    // The slot has returned while the run goes on; stepping through the records is locked until it
    // ends.
    QVERIFY(!part<QPushButton>(dialog, "pushButton_preRecord")->isEnabled());
    // wait turns the event loop, through which the results of the jobs reach the dialog.
    QVERIFY(ended.wait(60000));

    QCOMPARE(model().recordHistory().size(), recordsBefore + 1);
    QVector<int> expectedSteps;
    for (int step = 10; step <= 30; ++step)
        expectedSteps << step;
    expectedSteps << 34;
    // Just the last 22 values count: 10 to 30 in single steps, then 34. What the bar showed before
    // them is left open.
    QCOMPARE(steps.mid(steps.size() - expectedSteps.size()), expectedSteps);
    QVERIFY(progress->isHidden());
    for (const char *name : {"pushButton_auto_fit", "pushButton_preRecord", "pushButton_nextRecord"})
        QVERIFY2(part<QPushButton>(dialog, name)->isEnabled(), name);

    // The measured tints once, unnamed and permanent, then the refit's predictions.
    const QVector<kq::SampleEx> samples = model().samples();
    QCOMPARE(samples.size(), 8);
    const QStringList names{"Blue 10", "Blue 25", "Blue 50", "Blue 100"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!samples[i].temporary);
        QVERIFY(!samples[i].name(0).startsWith(QLatin1String("Blue")));
        // The letdown was stored as percent / 100, so equality means that the sample was scaled
        // back to percent.
        QCOMPARE(samples[i].sample().reflectance[disturbedBand], m_reference.tints[i].percent[disturbedBand]);
        QCOMPARE(samples[4 + i].name(0), names[i]);
        QCOMPARE(samples[4 + i].origin(), int(kq::OriginNone));
        QVERIFY(samples[4 + i].temporary);
    }
    // Skips the four measured tints and sums over the four predictions.
    const double after = errorAgainstReference(m_reference, samples.mid(4), disturbedBand);
    QVERIFY2(after < 1, qPrintable(QString::number(after)));

    // Only the searched band changed in the letdowns; every band of the colorant is cubic.
    for (int i = 0; i < 4; ++i) {
        for (int band = 0; band < tx::bandCount; ++band) {
            if (band == disturbedBand)
                continue;
            QCOMPARE(model().letdowns()[i].K[band], letdownsBefore[i].K[band]);
            QCOMPARE(model().letdowns()[i].S[band], letdownsBefore[i].S[band]);
        }
    }
    for (int band = 0; band < tx::bandCount; ++band) {
        QCOMPARE(int(model().colorant().typek[band]), 3);
        QCOMPARE(int(model().colorant().typeS[band]), 3);
    }
}

// With a single letdown the run still signals its end, but it leaves no history record and adds no
// prediction: the measured tint is all that enters the samples.
void TestAutoFit::oneLetdownChangesNothing()
{
    useReferenceSet(m_reference, {disturbedBand}, 1);
    const QVector<tx::letdown> letdowns = model().letdowns();
    const tx::colorant colorant = model().colorant();
    const int recordsBefore = model().recordHistory().size();
    KsLessageCurve dialog;
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    dialog.on_pushButton_auto_fit_clicked();
    QVERIFY(ended.wait(60000));
    QVERIFY(sameLetdowns(model().letdowns(), letdowns));
    QVERIFY(sameColorant(model().colorant(), colorant));
    QCOMPARE(model().recordHistory().size(), recordsBefore);
    QCOMPARE(model().samples().size(), 1);
    QVERIFY(!model().samples()[0].temporary);
    QVERIFY(part<QProgressBar>(dialog, "progressBar")->isHidden());
}

void TestAutoFit::threadCountDoesNotChangeTheResult()
{
    struct Outcome
    {
        QVector<tx::letdown> letdowns;
        tx::colorant colorant;
        QVector<kq::SampleEx> samples;
    };
    auto runWith = [this](int threads) {
        // Both runs happen inside one test, so init does not clear the model between them.
        model().clear();
        // Three disturbed bands instead of one give several searches, whose order of completion
        // may vary with the number of threads.
        useReferenceSet(m_reference, {11, disturbedBand, 19});
        KsLessageCurve dialog;
        dialog.autoFitPool()->setMaxThreadCount(threads);
        QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
        dialog.on_pushButton_auto_fit_clicked();
        const bool done = ended.wait(60000);
        // The results are copied out while the dialog still exists. A run that times out gives an
        // empty outcome.
        return done ? Outcome{model().letdowns(), model().colorant(), model().samples()} : Outcome{};
    };
    const Outcome one = runWith(1);
    const Outcome many = runWith(16);
    // Without this check two timed-out runs would compare as equal.
    QCOMPARE(one.letdowns.size(), 4);
    QVERIFY(sameLetdowns(one.letdowns, many.letdowns));
    QVERIFY(sameColorant(one.colorant, many.colorant));
    QCOMPARE(one.samples.size(), many.samples.size());
    for (int i = 0; i < one.samples.size(); ++i) {
        QCOMPARE(one.samples[i].name(0), many.samples[i].name(0));
        // No tolerance: even the last bit must not depend on which job ends first.
        QVERIFY(std::memcmp(one.samples[i].sample().reflectance, many.samples[i].sample().reflectance,
                            sizeof(double) * tx::bandCount) == 0);
    }
}

void TestAutoFit::interfaceStaysLiveDuringARun()
{
    useReferenceSet(m_reference, {disturbedBand});
    KsLessageCurve dialog;
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    Gate gate;
    dialog.on_pushButton_auto_fit_clicked();
    // Blocks this thread until a job has begun. That job runs on a pool thread, so it does not
    // need the event loop to get here.
    gate.entered.acquire();
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(5);
    // The ticks need a turning event loop, and the held jobs keep the run from ending before the
    // checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 60000);
    QVERIFY(dialog.autoFitRunning());
    QVERIFY(!part<QProgressBar>(dialog, "progressBar")->isHidden());
    gate.open();
    QVERIFY(ended.wait(60000));
    QVERIFY(!dialog.autoFitRunning());
}

void TestAutoFit::closingMidRunAppliesNothing()
{
    useReferenceSet(m_reference, {disturbedBand});
    const QVector<tx::letdown> letdowns = model().letdowns();
    const tx::colorant colorant = model().colorant();
    const int recordsBefore = model().recordHistory().size();
    KsLessageCurve dialog;
    dialog.show();
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    Gate gate;
    dialog.on_pushButton_auto_fit_clicked();
    gate.entered.acquire();
    // Opened before the close, which is expected to return with no job active: jobs still held at
    // the gate could never end.
    gate.open();
    dialog.close();
    QVERIFY(!dialog.autoFitRunning());
    QCOMPARE(dialog.autoFitPool()->activeThreadCount(), 0);
    // Every job has ended, so whatever results they posted are delivered here.
    QCoreApplication::processEvents();
    QVERIFY(sameLetdowns(model().letdowns(), letdowns));
    QVERIFY(sameColorant(model().colorant(), colorant));
    QCOMPARE(model().recordHistory().size(), recordsBefore);
    // The four measured tints entered when the run started and stay; no prediction joins them.
    QCOMPARE(model().samples().size(), 4);
    // A run cut off by closing gives no end signal, unlike one whose letdowns were replaced.
    QCOMPARE(ended.size(), 0);
    QVERIFY(part<QPushButton>(dialog, "pushButton_preRecord")->isEnabled());

    // A new run after the closed one starts and ends normally.
    dialog.on_pushButton_auto_fit_clicked();
    QVERIFY(ended.wait(60000));
}

// Delete all while the bands compute: the results belong to letdowns that are gone.
void TestAutoFit::replacedWorkingSetEndsTheRun()
{
    useReferenceSet(m_reference, {disturbedBand});
    const int recordsBefore = model().recordHistory().size();
    KsLessageCurve dialog;
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    Gate gate;
    dialog.on_pushButton_auto_fit_clicked();
    gate.entered.acquire();
    // The jobs are held at the gate, so the replacement is sure to fall inside the run.
    model().setLetdowns({});
    gate.open();
    // The run still has to announce its end, although its results are dropped.
    QVERIFY(ended.wait(60000));
    QVERIFY(!dialog.autoFitRunning());
    QCOMPARE(dialog.autoFitPool()->activeThreadCount(), 0);
    QVERIFY(model().letdowns().isEmpty());
    QCOMPARE(model().recordHistory().size(), recordsBefore);
    QCOMPARE(model().samples().size(), 4);
    QVERIFY(part<QProgressBar>(dialog, "progressBar")->isHidden());
}

void TestAutoFit::secondStartIsIgnored()
{
    useReferenceSet(m_reference, {disturbedBand});
    KsLessageCurve dialog;
    KsLessageCurve other;
    QSignalSpy ended(&dialog, &KsLessageCurve::autoFitFinished);
    QSignalSpy otherEnded(&other, &KsLessageCurve::autoFitFinished);
    Gate gate;
    dialog.on_pushButton_auto_fit_clicked();
    // Makes sure that the first run is under way before the two further starts.
    gate.entered.acquire();
    dialog.on_pushButton_auto_fit_clicked();
    other.on_pushButton_auto_fit_clicked();
    // The refusal also covers a start from another dialog, not just a second click in the same
    // one.
    QVERIFY(!other.autoFitRunning());
    gate.open();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(otherEnded.size(), 0);
    // The measured tints entered once; the predictions of the one searched band follow.
    QCOMPARE(model().samples().size(), 8);
}

QTEST_MAIN(TestAutoFit)
#include "TestAutoFit.moc"
