/*
 * Compares CombinationRun::logLine with snprintf, byte for byte, for "Comb%02lld: " followed by
 * "%d," for each position. Every data row gives a number and its positions. The test prints the
 * expected text, lets logLine fill a buffer of the size logLineCapacity reports, and compares the
 * bytes written.
 */
#include "CombinationRun.h"

#include <QtTest>

#include <climits>
#include <cstdio>
#include <vector>

// Test data columns are carried by Qt's meta-type system, which must know the type before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(std::vector<int>)

// The hand-written log line against the text the C library prints for the same format.
class TestCombinationRun : public QObject
{
    Q_OBJECT

private slots:
    void logLineIsThePrintedText_data();
    void logLineIsThePrintedText();
};

void TestCombinationRun::logLineIsThePrintedText_data()
{
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<std::vector<int>>("positions");
    QTest::newRow("first of six taken four") << 1LL << std::vector<int>{0, 1, 2, 3};
    // The number is padded but the position is not: "Comb00: 0,".
    QTest::newRow("zero pads to two") << 0LL << std::vector<int>{0};
    QTest::newRow("one digit") << 9LL << std::vector<int>{5, 9};
    QTest::newRow("two digits") << 10LL << std::vector<int>{10, 99};
    QTest::newRow("three digits") << 100LL << std::vector<int>{100, 999};
    // 39 colorants taken 6 at a time give 3262623 combinations, and 33 to 38 is the last of them.
    QTest::newRow("last of 39 taken 6") << 3262623LL << std::vector<int>{33, 34, 35, 36, 37, 38};
    QTest::newRow("ten colorants") << 999999999LL << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("past 32 bits") << 1000000000000LL << std::vector<int>{1000000000};
    QTest::newRow("largest") << LLONG_MAX << std::vector<int>{INT_MAX, INT_MAX - 1};
    // The sign counts towards the width of two, so -1 prints as "Comb-1: " and not "Comb-01: ".
    QTest::newRow("negative one digit, no pad after the sign") << -1LL << std::vector<int>{-1};
    QTest::newRow("negative two digits") << -10LL << std::vector<int>{-10, -99};
    // The smallest values have no positive counterpart in their type, so plain negation would
    // overflow.
    QTest::newRow("smallest") << LLONG_MIN << std::vector<int>{INT_MIN, INT_MIN + 1};
    QTest::newRow("no positions") << 12LL << std::vector<int>{};
}

void TestCombinationRun::logLineIsThePrintedText()
{
    QFETCH(qlonglong, number);
    QFETCH(std::vector<int>, positions);
    const int count = int(positions.size());
    char expected[512];
    int length = std::snprintf(expected, sizeof expected, "Comb%02lld: ", number);
    // snprintf returns the length without the terminator, so each position overwrites the previous
    // one's terminating zero.
    for (int position : positions)
        length += std::snprintf(expected + length, sizeof expected - size_t(length), "%d,", position);

    // The buffer has exactly the reported capacity. Only the returned number of bytes is compared,
    // so no terminating zero is expected.
    std::vector<char> line(size_t(CombinationRun::logLineCapacity(count)), '#');
    const int written = CombinationRun::logLine(line.data(), number, positions.data(), count);
    QVERIFY(written <= CombinationRun::logLineCapacity(count));
    QCOMPARE(QByteArray(line.data(), written), QByteArray(expected, length));
}

QTEST_APPLESS_MAIN(TestCombinationRun)
#include "TestCombinationRun.moc"
