/*
 * Checks how tx::storedFitType() turns a fit flag stored as a double into a one-byte fit type
 * under three rules, with one row per flag and a column per rule.
 */
#include "StoredCoefficients.h"

#include <QtTest>
#include <limits>

// The stored fit flag of a coefficient row as a colorant's fit type, by each reader's rule.
class TestStoredCoefficients : public QObject
{
    Q_OBJECT
private slots:
    void fitTypes_data();
    void fitTypes();
};

// Fractions are cut toward zero first, so -0.5 counts as 0. lowByte keeps the low eight bits: 300
// - 256 = 44 and -200 + 256 = 56. unknownBeyond127 gives 127 for anything outside 0 to 127. int32
// matches lowByte but yields 0 when the value does not fit 32 bits, as with 2^31 + 5.
void TestStoredCoefficients::fitTypes_data()
{
    QTest::addColumn<double>("flag");
    QTest::addColumn<int>("lowByte");
    QTest::addColumn<int>("unknownBeyond127");
    QTest::addColumn<int>("int32");
    QTest::newRow("cubic") << 3.0 << 3 << 3 << 3;
    QTest::newRow("truncated") << 1.9 << 1 << 1 << 1;
    QTest::newRow("a little below zero") << -0.5 << 0 << 0 << 0;
    QTest::newRow("-1") << -1.0 << 255 << 127 << 255;
    QTest::newRow("127") << 127.0 << 127 << 127 << 127;
    QTest::newRow("300: low byte 44") << 300.0 << 44 << 127 << 44;
    QTest::newRow("-200: low byte 56") << -200.0 << 56 << 127 << 56;
    QTest::newRow("2^31 + 5") << 2147483653.0 << 5 << 127 << 0;
    QTest::newRow("1e300") << 1e300 << 0 << 127 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0 << 127 << 0;
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << 0 << 127 << 0;
}

void TestStoredCoefficients::fitTypes()
{
    QFETCH(double, flag);
    QFETCH(int, lowByte);
    QFETCH(int, unknownBeyond127);
    QFETCH(int, int32);
    const auto stored = [flag](tx::FitTypeRule rule) {
        // Going through unsigned char makes the result 0 to 255 whether or not the underlying type
        // is signed, so -1 reads as 255.
        return int(static_cast<unsigned char>(tx::storedFitType(flag, rule)));
    };
    QCOMPARE(stored(tx::FitTypeRule::lowByte), lowByte);
    QCOMPARE(stored(tx::FitTypeRule::unknownBeyond127), unknownBeyond127);
    QCOMPARE(stored(tx::FitTypeRule::int32), int32);
}

QTEST_GUILESS_MAIN(TestStoredCoefficients)
#include "TestStoredCoefficients.moc"
