#include "Combinations.h"
#include "TableHelpers.h"

#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

class TestCombinations : public QObject
{
    Q_OBJECT

private slots:
    void combinations_data();
    void combinations();
    void fiveTakenThreeInOrder();
    void standardTwinAgrees();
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
    QTest::newRow("empty, k = 0") << 0 << QVector<int>{} << Combinations{{}};
    QTest::newRow("k = 0") << 0 << QVector<int>{1, 2} << Combinations{{}};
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
    for (unsigned int k = 0; k <= 7; ++k) {
        const std::vector<int> items = {4, 8, 15, 16, 23, 42};
        const auto plain = stringCombinations(k, items);
        const auto qt = stringCombinations(int(k), QVector<int>(items.begin(), items.end()));
        QCOMPARE(int(plain.size()), qt.size());
        for (size_t i = 0; i < plain.size(); ++i)
            QCOMPARE(QVector<int>(plain[i].begin(), plain[i].end()), qt.at(int(i)));
    }
}

void TestCombinations::selectedRowsAreUniqueAndAscending()
{
    QTableWidget table(6, 3);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem);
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
