/*
 * Feeds small hand-worked inputs to the recipe arithmetic in namespace tx and compares the results
 * with values written out here. The data-driven slots take one case per row from the _data()
 * function of the same name, while the two coefficient slots build their rows themselves. No slot
 * touches a database or a window, so nothing is shared between them and they can run in any order.
 */
#include "RecipeCalculation.h"
#include "Records.h"

#include <QtTest>

#include <limits>

// The recipe windows' arithmetic: amounts as shares and as the rows show them, and a colorant
// half from its stored coefficient rows.
class TestRecipeCalculation : public QObject
{
    Q_OBJECT
private slots:
    void recipeFractions_data();
    void recipeFractions();
    void coefficientGates();
    void shortCoefficientRowsAreRefused();
    void amountsAsTheRowsShowThem_data();
    void amountsAsTheRowsShowThem();
};

void TestRecipeCalculation::recipeFractions_data()
{
    QTest::addColumn<QVector<double>>("amounts");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::newRow("30/70") << QVector<double>{30, 70} << QVector<double>{0.3, 0.7};
    QTest::newRow("1/1") << QVector<double>{1, 1} << QVector<double>{0.5, 0.5};
    // A zero amount keeps its place with share 0 and does not disturb the others: the total is 8,
    // so 2 / 8 = 0.25 and 6 / 8 = 0.75.
    QTest::newRow("a zero amount") << QVector<double>{0, 2, 6} << QVector<double>{0, 0.25, 0.75};
    QTest::newRow("one colorant") << QVector<double>{0.0001} << QVector<double>{1};
}

void TestRecipeCalculation::recipeFractions()
{
    QFETCH(QVector<double>, amounts);
    QFETCH(QVector<double>, fractions);
    const QVector<double> result = tx::recipeFractions(amounts);
    QCOMPARE(result.size(), fractions.size());
    // The sizes were compared first, so fractions[i] stays in range. The tolerance leaves room for
    // the rounding of a division but for little more.
    for (int i = 0; i < result.size(); ++i)
        QVERIFY2(qAbs(result[i] - fractions[i]) < 1e-15, qPrintable(QString::number(result[i])));
}

// a2 counts from fit type 1, a3 from type 3; the flag's fraction is dropped and its low byte
// is the type. Of two rows the first counts.
void TestRecipeCalculation::coefficientGates()
{
    // Each vector holds two database rows end to end. The second halves keep 4.0 and 9.0, values
    // that differ from the expected ones, so reading the wrong row would show.
    QVector<double> flags(2 * tx::bandCount, 4.0);
    QVector<double> first(2 * tx::bandCount, 9.0), second(2 * tx::bandCount, 9.0), third(2 * tx::bandCount, 9.0);
    // The cases cover both sides of the two gates. 0.9 truncates to 0 and so leaves a2 out, 2.7
    // truncates to 2 and leaves a3 out, and 260 is 256 + 4, whose low byte is 4.
    const double typed[] = {0.0, 0.9, 1.0, 2.7, 3.0, 4.0, 260.0};
    for (int band = 0; band < tx::bandCount; ++band) {
        flags[band] = typed[band % 7];
        first[band] = 1.0 + band;
        second[band] = 100.0 + band;
        third[band] = 1000.0 + band;
    }
    tx::colorant colorant;
    QVERIFY(tx::coefficientsFromRows(colorant.coefK, colorant.typek, flags, first, second, third));
    const int expectedType[] = {0, 0, 1, 2, 3, 4, 4};
    for (int band = 0; band < tx::bandCount; ++band) {
        const int type = expectedType[band % 7];
        QCOMPARE(int(colorant.typek[band]), type);
        QCOMPARE(colorant.coefK[band], 1.0 + band);
        // The output is laid out as three runs of bandCount values. A coefficient that does not
        // count for its type must read 0, not the stored number.
        QCOMPARE(colorant.coefK[tx::bandCount + band], type > 0 ? 100.0 + band : 0.0);
        QCOMPARE(colorant.coefK[2 * tx::bandCount + band], type > 2 ? 1000.0 + band : 0.0);
    }
}

void TestRecipeCalculation::shortCoefficientRowsAreRefused()
{
    tx::colorant colorant;
    // A marker that shows whether a refused call has already written into the output.
    colorant.coefS[0] = 7.0;
    const QVector<double> full(tx::bandCount, 1.0);
    const QVector<double> none;
    QVERIFY(!tx::coefficientsFromRows(colorant.coefS, colorant.typeS, none, none, none, none));
    // Only the last row is one value short, so the lengths of all the rows have to be checked
    // before the first value is copied.
    QVERIFY(!tx::coefficientsFromRows(colorant.coefS, colorant.typeS, full, full, full, full.mid(1)));
    QCOMPARE(colorant.coefS[0], 7.0);
    QCOMPARE(int(colorant.typeS[0]), 0);
}

void TestRecipeCalculation::amountsAsTheRowsShowThem_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // The position is cut down, not rounded: 37.6 gives 37.
    QTest::newRow("37.6") << 37.6 << "37.6" << 37;
    QTest::newRow("six digits") << 12.3456789 << "12.3457" << 12;
    QTest::newRow("whole") << 100.0 << "100" << 100;
    QTest::newRow("tiny") << 1e-7 << "1e-07" << 0;
    // A double that is not finite has no defined conversion to int, so these two rows pin the
    // position to 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "nan" << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "inf" << 0;
}

void TestRecipeCalculation::amountsAsTheRowsShowThem()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(tx::amountText(amount), text);
    QCOMPARE(tx::amountPosition(amount), position);
}

QTEST_GUILESS_MAIN(TestRecipeCalculation)
#include "TestRecipeCalculation.moc"
