/*
 * Exercises the undo-like history of letdown working sets kept by QualityControlEx. pushRecord
 * stores a copy of the current set, preRecord and nextRecord move an index through the stored
 * copies and load the one reached, and clearRecordHistory empties the list but leaves the working
 * set alone. The tests tag each set with a number, act on the model, and compare the signals
 * emitted, the index and the tag that ends up in the working set.
 */
#include "AppFolderFixture.h"
#include "QualityControlEx.h"

#include <QtTest>

#include <memory>

namespace {

// A working set whose one letdown is marked by its concentration.
QVector<tx::letdown> letdownsMarked(double mark)
{
    // Just cc and K[0] carry the mark. K[1] stays at 0, which lets stepsReportButtons use it to
    // tell an edited set from a reloaded one.
    tx::letdown letdown;
    letdown.cc = mark;
    letdown.K[0] = mark;
    return {letdown};
}

// Marks in these tests start at 1, so -1 can stand for an empty set.
double markOf(const QVector<tx::letdown> &letdowns)
{
    return letdowns.isEmpty() ? -1.0 : letdowns.at(0).cc;
}

// The temporary flag decides whether pushRecord removes the curve.
kq::SampleEx curve(const QString &name, bool temporary)
{
    kq::SampleEx entry(name, tx::sample(), kq::OriginPredictedLetdown);
    entry.temporary = temporary;
    return entry;
}

} // namespace

class TestLetdownHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pushWithoutLetdownsOnlyRemovesTemporaryCurves();
    void firstPushesReportButtons();
    void historyKeepsElevenRecords();
    void stepsReportButtons_data();
    void stepsReportButtons();
    void recordsAreIndependentCopies();
    void clearingForgetsEveryRecord();

private:
    // Pushes the marks one after another; returns the model's signals of the last push.
    void pushMarks(const QVector<double> &marks);
    QStringList record(const std::function<void()> &action);

    std::unique_ptr<AppFolderFixture> m_folder;
    std::unique_ptr<kq::QualityControlEx> m_model;
};

// Qt Test calls this before every test function and every data row, so no history carries over.
// The folder is created before the model and, in cleanup, removed after it.
void TestLetdownHistory::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    m_model = std::make_unique<kq::QualityControlEx>();
}

void TestLetdownHistory::cleanup()
{
    m_model.reset();
    m_folder.reset();
}

void TestLetdownHistory::pushMarks(const QVector<double> &marks)
{
    // Each pass replaces the whole working set before pushing it, so afterwards the working set
    // equals the newest record. An empty list pushes nothing.
    for (double mark : marks) {
        m_model->letdowns() = letdownsMarked(mark);
        m_model->pushRecord();
    }
}

// The signals that concern the history, in emission order.
QStringList TestLetdownHistory::record(const std::function<void()> &action)
{
    QStringList log;
    kq::QualityControlEx *model = m_model.get();
    // These handlers run directly inside the emit, so the log keeps the true order of signals of
    // different kinds.
    QMetaObject::Connection connections[] = {
        connect(model, &kq::QualityControlEx::prenextFlagChanged, [&](bool previous, bool next) {
            log << QStringLiteral("prenextFlagChanged(%1,%2)").arg(previous ? "true" : "false", next ? "true" : "false");
        }),
        connect(model, &kq::QualityControlEx::updateKSCurve, [&] { log << "updateKSCurve"; }),
        connect(model, &kq::QualityControlEx::sampleChanged, [&] { log << "sampleChanged"; }),
        connect(model, &kq::QualityControlEx::standarSampleChanged, [&] { log << "standarSampleChanged"; }),
    };
    action();
    // The handlers refer to the local log and must be cut before it goes out of scope. A
    // connection left behind would write to a dead list on the model's next signal.
    for (const auto &connection : connections)
        disconnect(connection);
    return log;
}

void TestLetdownHistory::pushWithoutLetdownsOnlyRemovesTemporaryCurves()
{
    kq::QualityControlEx &model = *m_model;
    // Two temporary curves stand side by side at the end, which would expose a removal loop that
    // skips the element after a removed one.
    model.samples() = {curve("t1", true), curve("kept", false), curve("t2", true), curve("t3", true)};
    model.samples()[1].sample().Y1 = 12.0; // not recomputed by the push

    QCOMPARE(record([&] { model.pushRecord(); }), QStringList({"sampleChanged"}));
    QCOMPARE(model.samples().size(), 1);
    QCOMPARE(model.samples().at(0).name(0), QStringLiteral("kept"));
    QCOMPARE(model.samples().at(0).sample().Y1, 12.0);
    // An empty working set adds no record, and an index of -1 means that the history is empty.
    QVERIFY(model.recordHistory().isEmpty());
    QCOMPARE(model.historyIndex(), -1);
}

void TestLetdownHistory::firstPushesReportButtons()
{
    kq::QualityControlEx &model = *m_model;
    model.samples() = {curve("predicted", true)};
    model.letdowns() = letdownsMarked(1);
    // The flags say whether an older and a newer record exist around the index. After one push the
    // index is 0 of 1 and both are false; after the second it is 1 of 2, so just the first turns
    // true. They are reported before sampleChanged.
    QCOMPARE(record([&] { model.pushRecord(); }),
             QStringList({"prenextFlagChanged(false,false)", "sampleChanged"}));
    QCOMPARE(model.recordHistory().size(), 1);
    QCOMPARE(model.historyIndex(), 0);
    QVERIFY(model.samples().isEmpty());

    model.letdowns() = letdownsMarked(2);
    QCOMPARE(record([&] { model.pushRecord(); }),
             QStringList({"prenextFlagChanged(true,false)", "sampleChanged"}));
    QCOMPARE(model.historyIndex(), 1);
}

void TestLetdownHistory::historyKeepsElevenRecords()
{
    // This fills the history to its limit. The twelfth push drops the oldest record, leaving marks
    // 2 to 12, and the index stays at 10, the last position.
    pushMarks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    m_model->letdowns() = letdownsMarked(12);
    QCOMPARE(record([&] { m_model->pushRecord(); }),
             QStringList({"prenextFlagChanged(true,false)", "sampleChanged"}));
    const auto &history = m_model->recordHistory();
    QCOMPARE(history.size(), 11);
    QCOMPARE(markOf(history.first()), 2.0);
    QCOMPARE(markOf(history.last()), 12.0);
    QCOMPARE(m_model->historyIndex(), 10);
}

void TestLetdownHistory::stepsReportButtons_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("steps"); // "pre" or "next", taken in order
    QTest::addColumn<QStringList>("lastSignals");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("mark");

    const QString bothOn = "prenextFlagChanged(true,true)";
    const QString onlyNext = "prenextFlagChanged(false,true)";
    const QString onlyPrevious = "prenextFlagChanged(true,false)";
    QTest::newRow("3 records, back once") << 3 << QStringList{"pre"} << QStringList{bothOn, "updateKSCurve"} << 1 << 2.0;
    QTest::newRow("3 records, back twice") << 3 << QStringList{"pre", "pre"} << QStringList{onlyNext, "updateKSCurve"} << 0 << 1.0;
    // The third step finds the index already at 0 and stays there, yet still reports the flags.
    QTest::newRow("3 records, back past the start") << 3 << QStringList{"pre", "pre", "pre"} << QStringList{onlyNext, "updateKSCurve"} << 0 << 1.0;
    QTest::newRow("2 records, back") << 2 << QStringList{"pre"} << QStringList{onlyNext, "updateKSCurve"} << 0 << 1.0;
    QTest::newRow("2 records, back and forward") << 2 << QStringList{"pre", "next"} << QStringList{onlyPrevious, "updateKSCurve"} << 1 << 2.0;
    QTest::newRow("3 records, forward at the end") << 3 << QStringList{"next"} << QStringList{onlyPrevious, "updateKSCurve"} << 2 << 3.0;
    // With one record or none, a step leaves the flags unreported and emits just updateKSCurve.
    QTest::newRow("1 record, back") << 1 << QStringList{"pre"} << QStringList{"updateKSCurve"} << 0 << 1.0;
    QTest::newRow("1 record, forward") << 1 << QStringList{"next"} << QStringList{"updateKSCurve"} << 0 << 1.0;
    QTest::newRow("no record, back") << 0 << QStringList{"pre"} << QStringList{"updateKSCurve"} << -1 << -1.0;
    QTest::newRow("no record, forward") << 0 << QStringList{"next"} << QStringList{"updateKSCurve"} << -1 << -1.0;
}

void TestLetdownHistory::stepsReportButtons()
{
    QFETCH(int, records);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lastSignals);
    QFETCH(int, index);
    QFETCH(double, mark);

    QVector<double> marks;
    for (int i = 1; i <= records; ++i)
        marks << i;
    // With 0 records nothing is pushed, and the clear below makes the working set empty whatever
    // the model started with.
    pushMarks(marks);
    if (records == 0)
        m_model->letdowns().clear();
    // The working set as edited after the last push: a step at the end must not reload it.
    if (!m_model->letdowns().isEmpty())
        m_model->letdowns()[0].K[1] = 99.0;

    QStringList signalsOfStep;
    for (const QString &step : steps) {
        // The log is replaced on each step, so the comparison sees the signals of the last one.
        signalsOfStep = record([&] {
            if (step == "pre")
                m_model->preRecord();
            else
                m_model->nextRecord();
        });
    }
    QCOMPARE(signalsOfStep, lastSignals);
    QCOMPARE(m_model->historyIndex(), index);
    QCOMPARE(markOf(m_model->letdowns()), mark);
    // A step that reaches another record loads the stored copy, whose K[1] is 0 because it was
    // pushed before the edit. Back and forward over 2 records ends at the starting index 1 but
    // still loses the 99, while forward at the end keeps it.
    const bool moved = steps.contains("pre") && records > 1;
    if (!m_model->letdowns().isEmpty())
        QCOMPARE(m_model->letdowns().at(0).K[1], moved ? 0.0 : 99.0);
}

void TestLetdownHistory::recordsAreIndependentCopies()
{
    kq::QualityControlEx &model = *m_model;
    model.letdowns() = letdownsMarked(1);
    // QVector shares its buffer between copies until one is modified through its own interface. A
    // write through this raw pointer bypasses that, so a record that merely shared the buffer
    // would change to 50 as well.
    tx::letdown *kept = model.letdowns().data(); // as a window holds on to its letdowns
    model.pushRecord();
    kept->K[0] = 50.0;
    QCOMPARE(model.recordHistory().at(0).at(0).K[0], 1.0);

    pushMarks({2, 3});
    // The history now holds 1, 2, 3 and the index moves from 2 to 1. Editing the loaded set must
    // not reach record 1, and going forward and back must bring its 2 again.
    model.preRecord();
    model.letdowns()[0].K[0] = 77.0;
    QCOMPARE(model.recordHistory().at(1).at(0).K[0], 2.0);
    model.nextRecord();
    model.preRecord();
    QCOMPARE(model.letdowns().at(0).K[0], 2.0);
}

void TestLetdownHistory::clearingForgetsEveryRecord()
{
    kq::QualityControlEx &model = *m_model;
    pushMarks({1, 2, 3});
    model.letdowns() = letdownsMarked(4); // another colorant loaded
    QCOMPARE(record([&] { model.clearRecordHistory(); }), QStringList({"prenextFlagChanged(false,false)"}));
    QVERIFY(model.recordHistory().isEmpty());
    QCOMPARE(model.historyIndex(), -1);
    QCOMPARE(markOf(model.letdowns()), 4.0);

    // With the history gone there is nothing to load, so the step leaves the working set at 4.
    QCOMPARE(record([&] { model.preRecord(); }), QStringList({"updateKSCurve"}));
    QCOMPARE(markOf(model.letdowns()), 4.0);

    // The next push starts over at index 0, with the same signals as a first push on a new model.
    QCOMPARE(record([&] { model.pushRecord(); }),
             QStringList({"prenextFlagChanged(false,false)", "sampleChanged"}));
    QCOMPARE(model.historyIndex(), 0);
}

// This main creates a QCoreApplication but no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLetdownHistory)
#include "TestLetdownHistory.moc"
