/*
 * Checks the listing of combinations, the counting and stepping functions that work without a
 * list, and helpers for selected widget items and pictures. stringCombinations serves as the
 * reference: literal rows fix its output, and its second overload, nextCombination and
 * combinationAt are held against it. Counts are compared with Pascal's triangle and with single
 * values around the limit of 64 bits. The widget tests need an application object, which
 * QTEST_MAIN creates.
 */
#include "Combinations.h"
#include "TableHelpers.h"

#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

#include <limits>
#include <numeric>

class TestCombinations : public QObject
{
    Q_OBJECT

private slots:
    void combinations_data();
    void combinations();
    void fiveTakenThreeInOrder();
    void standardTwinAgrees();
    void countsOfPascalsTriangle();
    void combinationCount_data();
    void combinationCount();
    void steppingAndRankingFollowTheListing();
    void selectedRowsAreUniqueAndAscending();
    void itemTextsInListOrder();
    void picturesStackedOnWhite();
};

using Combinations = QVector<QVector<int>>;

void TestCombinations::combinations_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QVector<int>>("items");
    QTest::addColumn<Combinations>("expected");

    QTest::newRow("4 take 2") << 2 << QVector<int>{10, 20, 30, 40}
                              << Combinations{{10, 20}, {10, 30}, {10, 40}, {20, 30}, {20, 40}, {30, 40}};
    QTest::newRow("k = n") << 3 << QVector<int>{7, 8, 9} << Combinations{{7, 8, 9}};
    QTest::newRow("k > n") << 3 << QVector<int>{1, 2} << Combinations{};
    // Taking nothing is possible in one way, so the result holds one empty combination; with k > n
    // or a negative k there is none and the result itself is empty.
    QTest::newRow("empty, k = 0") << 0 << QVector<int>{} << Combinations{{}};
    QTest::newRow("k = 0") << 0 << QVector<int>{1, 2} << Combinations{{}};
    // Order follows the position in the list, not the value, so 5 stays before 3.
    QTest::newRow("k = 1 keeps list order") << 1 << QVector<int>{5, 3, 9} << Combinations{{5}, {3}, {9}};
    QTest::newRow("negative k") << -1 << QVector<int>{1} << Combinations{};
}

void TestCombinations::combinations()
{
    QFETCH(int, k);
    QFETCH(QVector<int>, items);
    QFETCH(Combinations, expected);
    QCOMPARE(stringCombinations(k, items), expected);
}

void TestCombinations::fiveTakenThreeInOrder()
{
    const Combinations expected = {{1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 3, 4}, {1, 3, 5},
                                   {1, 4, 5}, {2, 3, 4}, {2, 3, 5}, {2, 4, 5}, {3, 4, 5}};
    QCOMPARE(stringCombinations(3, QVector<int>{1, 2, 3, 4, 5}), expected);
}

void TestCombinations::standardTwinAgrees()
{
    // k goes one past the six items, so the case without a combination is compared as well. int(k)
    // and the QVector pick the other overload.
    for (unsigned int k = 0; k <= 7; ++k) {
        const std::vector<int> items = {4, 8, 15, 16, 23, 42};
        const auto plain = stringCombinations(k, items);
        const auto qt = stringCombinations(int(k), QVector<int>(items.begin(), items.end()));
        QCOMPARE(int(plain.size()), qt.size());
        for (size_t i = 0; i < plain.size(); ++i)
            QCOMPARE(QVector<int>(plain[i].begin(), plain[i].end()), qt.at(int(i)));
    }
}

// Every row of Pascal's triangle that fits in 64 bits, built by addition alone.
void TestCombinations::countsOfPascalsTriangle()
{
    QVector<qint64> row{1};
    for (int n = 0; n <= 66; ++n) {
        for (int k = 0; k <= n; ++k)
            QCOMPARE(::combinationCount(n, k), row[k]);
        // Row 67 must not be built: its middle value, about 1.42e19, does not fit in qint64.
        if (n == 66)
            break;
        // The ends stay 1 and the rest are sums of neighbours: {1, 3, 3, 1} becomes {1, 4, 6, 4,
        // 1}.
        QVector<qint64> next(n + 2, 1);
        for (int k = 1; k <= n; ++k)
            next[k] = row[k - 1] + row[k];
        row = next;
    }
}

void TestCombinations::combinationCount_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<qint64>("expected");
    const qint64 largest = std::numeric_limits<qint64>::max();
    QTest::newRow("39 take 6") << 39 << 6 << qint64(3262623);
    QTest::newRow("6 take 4") << 6 << 4 << qint64(15);
    QTest::newRow("k = 0") << 5 << 0 << qint64(1);
    QTest::newRow("nothing of nothing") << 0 << 0 << qint64(1);
    QTest::newRow("k > n") << 3 << 4 << qint64(0);
    QTest::newRow("negative n") << -1 << 0 << qint64(0);
    QTest::newRow("negative k") << 4 << -1 << qint64(0);
    // The result fits, but a plain last step C(62, 30) · 32 / 31 would not: its product is about
    // 1.4e19.
    QTest::newRow("62 take 31") << 62 << 31 << qint64(465428353255261088);
    QTest::newRow("66 take 33, the largest row that fits") << 66 << 33 << qint64(7219428434016265740);
    QTest::newRow("67 take 33 saturates") << 67 << 33 << largest;
    QTest::newRow("68 take 34 saturates") << 68 << 34 << largest;
    // Saturation depends on the result and not on n: 67 take 66 equals 67 take 1.
    QTest::newRow("67 take 66") << 67 << 66 << qint64(67);
}

void TestCombinations::combinationCount()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(qint64, expected);
    // The slot has the same name, so :: is needed to reach the free function.
    QCOMPARE(::combinationCount(n, k), expected);
}

// Stepping from the first combination and jumping to any rank both give the listing.
void TestCombinations::steppingAndRankingFollowTheListing()
{
    for (int n = 1; n <= 8; ++n) {
        QVector<int> items(n);
        // With items equal to their positions, the listing can be compared directly with the
        // position arrays of the other two functions.
        std::iota(items.begin(), items.end(), 0);
        for (int k = 1; k <= n; ++k) {
            const Combinations listed = stringCombinations(k, items);
            QVector<int> stepped(k);
            std::iota(stepped.begin(), stepped.end(), 0);
            for (int rank = 0; rank < listed.size(); ++rank) {
                QCOMPARE(stepped, listed[rank]);
                QVector<int> ranked(k);
                combinationAt(rank, n, k, ranked.data());
                QCOMPARE(ranked, listed[rank]);
                // nextCombination changes stepped in place for the next round and returns false at
                // the last combination. For n = 4 and k = 2, {0, 3} is followed by {1, 2}, which
                // is also rank 3, as ranks start at 0.
                QCOMPARE(nextCombination(stepped.data(), k, n), rank + 1 < listed.size());
            }
        }
    }
}

void TestCombinations::selectedRowsAreUniqueAndAscending()
{
    QTableWidget table(6, 3);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem);
    // An item outside a table reports row -1, which the result keeps and sorts first; the three
    // cells of row 4 give one entry.
    QTableWidgetItem loose;
    const QList<QTableWidgetItem *> items = {table.item(4, 0), table.item(4, 1), table.item(4, 2),
                                             table.item(1, 1), &loose};
    QCOMPARE(selectedRows(items), QVector<int>({-1, 1, 4}));
    QVERIFY(selectedRows({}).isEmpty());
}

void TestCombinations::itemTextsInListOrder()
{
    QListWidget list;
    list.addItems({"first", "second", "third"});
    // The order of the pointers counts, not that of the rows in the list.
    QCOMPARE(itemTexts({list.item(2), list.item(0)}), QStringList({"third", "first"}));
    QVERIFY(itemTexts({}).isEmpty());
}

void TestCombinations::picturesStackedOnWhite()
{
    QImage red(2, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(3, 2, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    const QImage stacked = stackPictures({red, blue});
    QCOMPARE(stacked.format(), QImage::Format_RGBA8888);
    // As wide as the widest picture. The height is one row more than 1 + 2, and that row stays
    // white at the bottom.
    QCOMPARE(stacked.size(), QSize(3, 4));
    const QRgb white = qRgba(255, 255, 255, 255);
    // Row by row: red then white, two rows of blue directly below, then white.
    const QVector<QRgb> expected = {
        qRgb(255, 0, 0), qRgb(255, 0, 0), white,
        qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255),
        qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255),
        white, white, white,
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(stacked.pixel(x, y), expected.at(y * 3 + x));
    QVERIFY(stackPictures({}).isNull());
}

QTEST_MAIN(TestCombinations)
#include "TestCombinations.moc"
