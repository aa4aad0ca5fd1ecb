/*
 * Checks the rules a set of small value types keep: how many values they hold, how they print, how
 * they sort and how they cross threads. Qt Test runs initTestCase first, which registers the
 * types, and then the other slots; a slot whose name ends in _data fills the table that the slot
 * of the same name reads row by row. The ordering tests build formulas through withDE, so that dE
 * is the one thing that differs. The threading test emits Relay's signals from a worker and
 * compares the values once this thread's event loop has delivered them.
 */
#include "ColorantIdentity.h"
#include "FormulaComposition.h"
#include "FormulaEx.h"
#include "KeyboardEx.h"
#include "ModelSnapshot.h"
#include "SampleEx.h"
#include "ValueTypes.h"

#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Carries the value types through real queued connections.
class Relay : public QObject
{
    Q_OBJECT

signals:
    // The parameter types are written with their namespace because moc records them as spelled;
    // this is the same text that registeredUnderTheirNames looks up.
    void sampleSent(kq::SampleEx entry);
    void keyboardSent(kq::KeyboardEx entry);
    void snapshotSent(kq::ModelSnapshot snapshot);
};

// The other arguments are the same on each call, so two formulas made here can differ in nothing
// but dE.
kq::FormulaEx withDE(double dE)
{
    return kq::FormulaEx(tx::sample(), {}, dE, QString(), 0.0, false);
}

// NaN compares false with everything, itself included, so a plain < on dE would not give std::sort
// a valid order.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

class TestValueTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyboardValueLimits_data();
    void keyboardValueLimits();
    void keyboardTrace_data();
    void keyboardTrace();
    void formulaConstructorKeepsArguments();
    void formulaLessThanCases_data();
    void formulaLessThanCases();
    void formulaLessThanIsStrictWeakOrder();
    void sortPutsNonFiniteLast();
    void registeredUnderTheirNames_data();
    void registeredUnderTheirNames();
    void travelThroughQueuedConnections();
    void recordClassDefaults();
};

// Runs before the tests that look the types up by name or send them through queued connections;
// both depend on the registration.
void TestValueTypes::initTestCase()
{
    kq::registerValueTypes();
}

// Type 1 keeps at most 32 values; the other types tried, 0 and 7, keep at most 3. Shorter input is
// not padded: 10 values of type 1 stay 10.
void TestValueTypes::keyboardValueLimits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("32 reflectances") << 1 << 32 << 32;
    QTest::newRow("40 reflectances") << 1 << 40 << 32;
    QTest::newRow("3 coordinates") << 0 << 3 << 3;
    QTest::newRow("5 coordinates") << 0 << 5 << 3;
    QTest::newRow("other type") << 7 << 4 << 3;
    QTest::newRow("fewer values") << 1 << 10 << 10;
}

void TestValueTypes::keyboardValueLimits()
{
    QFETCH(int, type);
    QFETCH(int, given);
    QFETCH(int, kept);

    QVector<double> values(given);
    // Numbers the values 1, 2, 3, ... so that the comparison with mid(0, kept) shows that the
    // first values are kept, in their order, and the tail is cut.
    std::iota(values.begin(), values.end(), 1.0);
    // Cutting must warn. The expectation has to be set before the constructor runs, and Qt Test
    // fails the test if the announced warning does not come. 40 reflectances warn, 32 do not have
    // to.
    if (given > kept)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("carries \\d+ values"));
    const kq::KeyboardEx entry(QStringLiteral("typed"), values, type);
    QCOMPARE(entry.values(), values.mid(0, kept));
    // The type stays as given even when it is not a known one: 7 is limited like coordinates but
    // still reads back as 7.
    QCOMPARE(entry.type(), type);
}

// An empty name suppresses the values and the type as well, so the entry with 50, 0.5, -3 prints
// the same text as a default one.
void TestValueTypes::keyboardTrace_data()
{
    QTest::addColumn<kq::KeyboardEx>("entry");
    QTest::addColumn<QString>("trace");
    QTest::newRow("named") << kq::KeyboardEx("Lab", {50, 0.5, -3}, 0)
                           << "KeyBoardData(name:\"Lab\"QVector(50, 0.5, -3)type:0)";
    QTest::newRow("empty name") << kq::KeyboardEx("", {50, 0.5, -3}, 0) << "KeyBoardData()";
    QTest::newRow("default") << kq::KeyboardEx() << "KeyBoardData()";
}

void TestValueTypes::keyboardTrace()
{
    QFETCH(kq::KeyboardEx, entry);
    QFETCH(QString, trace);
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which leaves its text
    // complete in the string before the comparison. Trimming drops the space the stream may leave
    // at the end.
    QDebug(&text) << entry;
    QCOMPARE(text.trimmed(), trace);
}

// The arguments all differ, so two that were swapped or dropped on the way to their accessors
// would show.
void TestValueTypes::formulaConstructorKeepsArguments()
{
    tx::sample record;
    record.Y1 = 42.0;
    // The second colorant is given without a number and has to read back as 0, while the first
    // keeps its 4.
    const QVector<kq::FormulaColorant> colorants = {{"White", 90.0, 4}, {"Red", 10.0}};
    const kq::FormulaEx formula(record, colorants, 1.5, QStringLiteral("Paints"), 0.02, true);
    QCOMPARE(formula.sample().Y1, 42.0);
    QCOMPARE(formula.colorants().size(), 2);
    QCOMPARE(formula.colorants().at(0).numero(), 4);
    QCOMPARE(formula.colorants().at(1).colorant(), QStringLiteral("Red"));
    QCOMPARE(formula.colorants().at(1).quantity(), 10.0);
    QCOMPARE(formula.colorants().at(1).numero(), 0);
    QCOMPARE(formula.dE(), 1.5);
    QCOMPARE(formula.colorantFile(), QStringLiteral("Paints"));
    QCOMPARE(formula.mi, 0.02);
    QVERIFY(formula.byCurve());
}

// Each row gives the expected answer in both directions. False both ways means that the two are
// equivalent: neither has to come first.
void TestValueTypes::formulaLessThanCases_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("aFirst");
    QTest::addColumn<bool>("bFirst");
    QTest::newRow("ascending") << 0.5 << 1.0 << true << false;
    QTest::newRow("equal") << 0.7 << 0.7 << false << false;
    QTest::newRow("negative zero") << -0.0 << 0.0 << false << false;
    QTest::newRow("finite before NaN") << 1e9 << notANumber << true << false;
    QTest::newRow("finite before infinity") << 3.0 << infinity << true << false;
    // By value minus infinity is below 3.0, yet it has to come after it: any finite dE goes before
    // any that is not finite, whatever the sign.
    QTest::newRow("finite before minus infinity") << 3.0 << -infinity << true << false;
    QTest::newRow("two NaN") << notANumber << notANumber << false << false;
    // Values that are not finite are equivalent among themselves, so NaN and infinity have no
    // order between them.
    QTest::newRow("NaN and infinity") << notANumber << infinity << false << false;
}

void TestValueTypes::formulaLessThanCases()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, aFirst);
    QFETCH(bool, bFirst);
    // Both directions are needed: with one call alone, an equal pair would look the same as a pair
    // in descending order.
    QCOMPARE(kq::formulaLessThan(withDE(a), withDE(b)), aFirst);
    QCOMPARE(kq::formulaLessThan(withDE(b), withDE(a)), bFirst);
}

// std::sort needs irreflexivity, transitivity and transitive incomparability.
void TestValueTypes::formulaLessThanIsStrictWeakOrder()
{
    // Zero stands here twice, to have two equal finite values, and NaN with both signs. The loops
    // below try all 9 * 9 * 9 = 729 triples.
    const double values[] = {-infinity, -2.0, 0.0, 0.0, 1.5, 1e300, infinity, notANumber, -notANumber};
    auto less = [](double a, double b) { return kq::formulaLessThan(withDE(a), withDE(b)); };
    auto equivalent = [&](double a, double b) { return !less(a, b) && !less(b, a); };
    for (double a : values) {
        // A comparison written with <= would fail here, since it puts a value before itself.
        QVERIFY(!less(a, a));
        for (double b : values) {
            for (double c : values) {
                if (less(a, b) && less(b, c))
                    QVERIFY(less(a, c));
                // This is the rule that a plain < breaks. NaN would be equivalent to both -2.0 and
                // 1.5, yet -2.0 is less than 1.5, so equivalence would not carry over.
                if (equivalent(a, b) && equivalent(b, c))
                    QVERIFY(equivalent(a, c));
            }
        }
    }
}

// Sorts with the comparison as std::sort really uses it. Four of the eight values are finite and
// have to come out as 0.25, 0.25, 2.0, 3.0 in front of the rest.
void TestValueTypes::sortPutsNonFiniteLast()
{
    QVector<kq::FormulaEx> candidates;
    for (double dE : {notANumber, 3.0, infinity, 0.25, -infinity, 2.0, notANumber, 0.25})
        candidates << withDE(dE);
    std::sort(candidates.begin(), candidates.end(), kq::formulaLessThan);
    const double sorted[] = {0.25, 0.25, 2.0, 3.0};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(candidates.at(i).dE(), sorted[i]);
    // Only being not finite is checked for the last four. They are equivalent to one another and
    // std::sort is not stable, so their order among themselves is not fixed.
    for (int i = 4; i < candidates.size(); ++i)
        QVERIFY(!std::isfinite(candidates.at(i).dE()));
}

// The name is written out as text while the number comes from the C++ type, so the row ties the
// two together independently.
void TestValueTypes::registeredUnderTheirNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("SampleEx") << QByteArray("kq::SampleEx") << qMetaTypeId<kq::SampleEx>();
    QTest::newRow("KeyboardEx") << QByteArray("kq::KeyboardEx") << qMetaTypeId<kq::KeyboardEx>();
    QTest::newRow("ModelSnapshot") << QByteArray("kq::ModelSnapshot") << qMetaTypeId<kq::ModelSnapshot>();
}

void TestValueTypes::registeredUnderTheirNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, id);
    // Looks up both ways. A type registered under a second name could pass the first comparison
    // and still report another name in the second.
    QCOMPARE(QMetaType::type(name.constData()), id);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), name);
}

// Sent from a worker thread to an object of this thread, so the values are copied through
// the meta-type system.
void TestValueTypes::travelThroughQueuedConnections()
{
    // The receiving variables live on this thread's stack and are captured by reference. The
    // lambdas that write them run in this thread too, so the counter needs no lock.
    Relay relay;
    kq::SampleEx receivedSample;
    kq::KeyboardEx receivedKeyboard;
    kq::ModelSnapshot receivedSnapshot;
    int received = 0;
    // Passing this as the context object makes the lambda run in the thread of the test object.
    // Without it there would be no receiver whose event queue could take the call.
    connect(&relay, &Relay::sampleSent, this, [&](kq::SampleEx entry) { receivedSample = entry; ++received; }, Qt::QueuedConnection);
    connect(&relay, &Relay::keyboardSent, this, [&](kq::KeyboardEx entry) { receivedKeyboard = entry; ++received; }, Qt::QueuedConnection);
    connect(&relay, &Relay::snapshotSent, this, [&](kq::ModelSnapshot snapshot) { receivedSnapshot = snapshot; ++received; }, Qt::QueuedConnection);

    // Sets a few members to values that are not their defaults, so that a copy that lost them
    // could not pass. The last of them, kd2, is read back below as coefficient 4.
    tx::sample record;
    record.reflectance[31] = 88.0;
    kq::ModelSnapshot snapshot;
    snapshot.standard = {kq::SampleEx(QStringLiteral("standard"), record, 1)};
    snapshot.illuminant2.Xn = 94.8;
    snapshot.kd2 = 0.4;
    // The worker uses relay, record and snapshot by reference, so they must outlive it. The wait
    // below blocks for up to 5000 ms until it has ended.
    QThread *worker = QThread::create([&] {
        emit relay.sampleSent(kq::SampleEx(QStringLiteral("measured"), record, 3));
        emit relay.keyboardSent(kq::KeyboardEx(QStringLiteral("typed"), {1, 2, 3}, 0));
        emit relay.snapshotSent(snapshot);
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    // When the worker has ended, the three calls are still queued, because this thread has not
    // returned to its event loop. QTRY_COMPARE processes events until the counter reaches 3 or its
    // time runs out.
    QTRY_COMPARE(received, 3);

    QCOMPARE(receivedSample.name(0), QStringLiteral("measured"));
    QCOMPARE(receivedSample.origin(), 3);
    QCOMPARE(receivedSample.sample().reflectance[31], 88.0);
    QCOMPARE(receivedKeyboard.values(), QVector<double>({1, 2, 3}));
    QVERIFY(receivedSnapshot.hasStandard());
    QCOMPARE(receivedSnapshot.standard.at(0).name(0), QStringLiteral("standard"));
    QCOMPARE(receivedSnapshot.illuminant2.Xn, 94.8);
    QCOMPARE(receivedSnapshot.coefficients().at(4), 0.4);
}

void TestValueTypes::recordClassDefaults()
{
    const kq::ColorantIdentity identity;
    // Default texts have to be empty but not null. Qt tells QString() from an empty string in
    // isNull, although the two compare equal.
    for (const QString &text : {identity.file(), identity.name(), identity.spectralFile(), identity.label()}) {
        QVERIFY(text.isEmpty());
        QVERIFY(!text.isNull());
    }
    QCOMPARE(identity.numero(), 0);
    QCOMPARE(identity.mixNumero(), 0);

    kq::ColorantIdentity curve(QStringLiteral("Paints"), QStringLiteral("Red 5%"),
                               QStringLiteral("Letdowns"), QStringLiteral("Red 5%"));
    curve.setNumero(12);
    curve.setMixNumero(3);
    // Reads the values back from a copy in a vector, so the numbers set after construction have to
    // be carried over by copying.
    const QVector<kq::ColorantIdentity> copies = {curve};
    QCOMPARE(copies.at(0).spectralFile(), QStringLiteral("Letdowns"));
    QCOMPARE(copies.at(0).numero(), 12);
    QCOMPARE(copies.at(0).mixNumero(), 3);

    kq::FormulaComposition composition(2, {4, 9}, {0.75, 0.25});
    QCOMPARE(composition.numeros(), QVector<int>({4, 9}));
    QCOMPARE(composition.concentrations(), QVector<double>({0.75, 0.25}));
    // Clearing has to reset the count together with both lists; a count left at 2 would no longer
    // match them.
    composition.clear();
    QCOMPARE(composition.count(), 0);
    QVERIFY(composition.numeros().isEmpty());
    QVERIFY(composition.concentrations().isEmpty());
}

// Creates a QCoreApplication without a GUI, which is enough for the event loop that the queued
// calls need. The moc output follows because classes with Q_OBJECT are defined in this source
// file.
QTEST_GUILESS_MAIN(TestValueTypes)
#include "TestValueTypes.moc"
