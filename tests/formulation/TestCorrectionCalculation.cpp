/*
 * Checks the numeric helpers behind recipe correction against fixed inputs, with no window or
 * database. Quantities are turned into shares, shares into slider positions from 0 to 10000, and
 * positions back into shares. Further tests tie a recipe's prediction to a batch and work out what
 * to add to that batch. The slider probe and search take the measuring function as an argument, so
 * the tests supply simple functions whose best direction or floor is known, and record or count
 * the calls. The tests share no state.
 */
#include "ColorantFixtures.h"
#include "CorrectionCalculation.h"
#include "RecipePrediction.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numeric>

// The arithmetic of recipe correction: the recipe's shares, the slider positions, the
// stored quantities, the coefficient rows, the batch correction factor, the working order
// of a correction, the additions to a batch already made and the slider search.
class TestCorrectionCalculation : public QObject
{
    Q_OBJECT

private slots:
    void fractionsOfTheQuantities_data();
    void fractionsOfTheQuantities();
    void sliderPositionOfAShare_data();
    void sliderPositionOfAShare();
    void storedQuantitiesScale_data();
    void storedQuantitiesScale();
    void storedColorantCountStaysInTheColumns();
    void coefficientRowsByFitType();
    void shortCoefficientRowsAreRefused();
    void batchFactor_data();
    void batchFactor();
    void workingOrderPutsTheFixedRowsLast_data();
    void workingOrderPutsTheFixedRowsLast();
    void startFractionsShareWhatIsLeft();
    void additionsToTheBatch_data();
    void additionsToTheBatch();
    void sliderFractionsShareWhatIsLeft();
    void probeTrialsStayOnTheScale();
    void probeDirection_data();
    void probeDirection();
    void sliderSearchFindsTheFloor();
    void sliderSearchStops_data();
    void sliderSearchStops();
    void sliderSearchNeverEndsWorse();
};

void TestCorrectionCalculation::fractionsOfTheQuantities_data()
{
    QTest::addColumn<QVector<double>>("quantities");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::newRow("25 and 75") << QVector<double>{25, 75} << QVector<double>{0.25, 0.75};
    QTest::newRow("three") << QVector<double>{1, 1, 2} << QVector<double>{0.25, 0.25, 0.5};
    // The sum is zero here, and the shares must come out as zeros, not as the NaN that 0 / 0 would
    // give.
    QTest::newRow("all zero") << QVector<double>{0, 0} << QVector<double>{0, 0};
    QTest::newRow("none") << QVector<double>{} << QVector<double>{};
}

void TestCorrectionCalculation::fractionsOfTheQuantities()
{
    QFETCH(QVector<double>, quantities);
    QFETCH(QVector<double>, fractions);
    QCOMPARE(tx::recipeFractions(quantities), fractions);
}

void TestCorrectionCalculation::sliderPositionOfAShare_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("position");
    QTest::newRow("quarter") << 0.25 << 2500;
    // 0.33339 x 10000 is 3333.9, which is cut to 3333, not rounded to 3334.
    QTest::newRow("truncated") << 0.33339 << 3333;
    QTest::newRow("whole") << 1.0 << 10000;
    QTest::newRow("above the whole") << 1.5 << 10000;
    QTest::newRow("negative") << -0.1 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    // Infinity goes to 0 like NaN, while a finite share above the whole goes to the top of the
    // scale.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
    // The value has to be limited while it is still a double, because converting a double outside
    // the range of int is undefined.
    QTest::newRow("beyond int") << 1e300 << 10000;
}

void TestCorrectionCalculation::sliderPositionOfAShare()
{
    QFETCH(double, fraction);
    QFETCH(int, position);
    QCOMPARE(tx::sliderPosition(fraction), position);
}

// The sum decides how stored quantities are read: below 1.5 they count as shares and are scaled by
// 100, from 1.5 upwards they are amounts and stay as they are.
void TestCorrectionCalculation::storedQuantitiesScale_data()
{
    QTest::addColumn<QVector<float>>("quantities");
    QTest::addColumn<double>("scale");
    QTest::newRow("shares") << QVector<float>{0.25f, 0.75f} << 100.0;
    // 0.7 + 0.79 = 1.49, still on the side of the shares.
    QTest::newRow("just below 1.5") << QVector<float>{0.7f, 0.79f} << 100.0;
    // 1.0 + 0.5 is exact in binary, so this row really sits on the limit, which belongs to the
    // amounts.
    QTest::newRow("1.5 exactly") << QVector<float>{1.0f, 0.5f} << 1.0;
    QTest::newRow("amounts") << QVector<float>{50.0f, 100.0f} << 1.0;
    QTest::newRow("none") << QVector<float>{} << 100.0;
}

void TestCorrectionCalculation::storedQuantitiesScale()
{
    QFETCH(QVector<float>, quantities);
    QFETCH(double, scale);
    QCOMPARE(tx::compositionScale(quantities), scale);
}

// The count is held between 0 and 10, so -1 gives 0 and 11 gives 10.
void TestCorrectionCalculation::storedColorantCountStaysInTheColumns()
{
    QCOMPARE(tx::storedColorantCount(-1), 0);
    QCOMPARE(tx::storedColorantCount(0), 0);
    QCOMPARE(tx::storedColorantCount(8), 8);
    QCOMPARE(tx::storedColorantCount(10), 10);
    QCOMPARE(tx::storedColorantCount(11), 10);
}

// Fit types 0, 1, 2, 3 and 4 over the bands; a second row after the first is not read.
void TestCorrectionCalculation::coefficientRowsByFitType()
{
    QVector<double> types, first, second, third;
    for (int row = 0; row < 2; ++row) {
        for (int band = 0; band < tx::bandCount; ++band) {
            // The first row runs through the five fit types band by band. The second has type 4
            // throughout and values 100 higher, so a value taken from it would show.
            types << (row == 0 ? band % 5 : 4);
            first << 1.0 + band + 100 * row;
            second << 2.0 + band + 100 * row;
            third << 3.0 + band + 100 * row;
        }
    }
    // One array holds three blocks of bandCount values: all first coefficients, then all second,
    // then all third.
    double coefficients[3 * tx::bandCount];
    char fitTypes[tx::bandCount];
    QVERIFY(tx::coefficientsFromRows(coefficients, fitTypes, types, first, second, third));
    for (int band = 0; band < tx::bandCount; ++band) {
        const int type = band % 5;
        QCOMPARE(int(fitTypes[band]), type);
        QCOMPARE(coefficients[band], 1.0 + band);
        // The second coefficient counts from type 1 and the third from type 3; below that the
        // output is 0 although the input has a value. Band 2 has type 2 and gives 3, 4 and 0.
        QCOMPARE(coefficients[tx::bandCount + band], type >= 1 ? 2.0 + band : 0.0);
        QCOMPARE(coefficients[2 * tx::bandCount + band], type >= 3 ? 3.0 + band : 0.0);
    }
}

// A colorant without its row gets nothing rather than a read past the values.
void TestCorrectionCalculation::shortCoefficientRowsAreRefused()
{
    const QVector<double> full(tx::bandCount, 1.0);
    double coefficients[3 * tx::bandCount] = {};
    char fitTypes[tx::bandCount] = {};
    QVERIFY(!tx::coefficientsFromRows(coefficients, fitTypes, {}, {}, {}, {}));
    // Three of the inputs are full and only the last is short, which is enough to refuse them all.
    QVERIFY(!tx::coefficientsFromRows(coefficients, fitTypes, full, full, full, QVector<double>(31, 1.0)));
    // The full rows hold 1.0, so a 0 here shows that the first coefficient was not written before
    // the refusal.
    QCOMPARE(coefficients[0], 0.0);
}

void TestCorrectionCalculation::batchFactor_data()
{
    QTest::addColumn<double>("strength");
    QTest::newRow("the recipe itself") << 1.0;
    QTest::newRow("every K times 1.1") << 1.1;
    QTest::newRow("every K times 0.8") << 0.8;
}

// The batch is the recipe mixed with every K multiplied by a strength; the factor that
// brings the recipe's prediction to the batch is that strength in every band.
void TestCorrectionCalculation::batchFactor()
{
    QFETCH(double, strength);
    const double coefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};
    const QVector<tx::colorant> colorants{colorantFixtures::synthetic(0), colorantFixtures::synthetic(3),
                                          colorantFixtures::synthetic(5)};
    const QVector<double> fractions{0.6, 0.3, 0.1};
    QVector<tx::letdown> batch(colorants.size());
    // Each letdown carries its colorant's share in cc; the three shares add up to 1.
    for (int i = 0; i < batch.size(); ++i)
        batch[i].cc = fractions[i];
    // Makes the batch: the same recipe predicted with the strength as factor in every band.
    tx::ksFactor stronger;
    std::fill(stronger.factor, stronger.factor + tx::bandCount, strength);
    tx::predictReflectance(colorants.constData(), batch.data(), colorants.size(), stronger, true, coefficients);

    tx::ksFactor factor;
    // computeBatchFactor takes the batch's curve from factor.reflectance and puts its result in
    // factor.factor. The predicted curve is read from the first letdown.
    std::copy(batch[0].reflectance, batch[0].reflectance + tx::bandCount, factor.reflectance);
    QVector<tx::letdown> mixture(colorants.size());
    for (int i = 0; i < mixture.size(); ++i)
        mixture[i].cc = fractions[i];
    tx::computeBatchFactor(factor, colorants.constData(), mixture.data(), colorants.size(), coefficients);
    // The tolerance leaves room for a factor found numerically; a failure reports its band.
    for (int band = 0; band < tx::bandCount; ++band)
        QVERIFY2(std::abs(factor.factor[band] - strength) < 1e-4, qPrintable(QString::number(band)));

    // With the factor the prediction meets the batch.
    tx::predictReflectance(colorants.constData(), mixture.data(), colorants.size(), factor, true, coefficients);
    for (int band = 0; band < tx::bandCount; ++band)
        QVERIFY(std::abs(mixture[0].reflectance[band] - batch[0].reflectance[band]) < 1e-6);
}

// The result lists original row numbers in the order they are worked on: the varying rows first,
// then the fixed ones.
void TestCorrectionCalculation::workingOrderPutsTheFixedRowsLast_data()
{
    QTest::addColumn<QVector<bool>>("fixed");
    QTest::addColumn<QVector<int>>("order");
    QTest::newRow("none") << QVector<bool>{} << QVector<int>{};
    QTest::newRow("all vary") << QVector<bool>{false, false, false} << QVector<int>{0, 1, 2};
    QTest::newRow("middle fixed") << QVector<bool>{false, true, false} << QVector<int>{0, 2, 1};
    // Row 0 always varies, whatever its flag says.
    QTest::newRow("first flagged") << QVector<bool>{true, false} << QVector<int>{0, 1};
    // Rows 0, 2 and 4 vary, rows 1 and 3 are fixed, and both groups keep their original order.
    QTest::newRow("two fixed") << QVector<bool>{false, true, false, true, false} << QVector<int>{0, 2, 4, 1, 3};
}

void TestCorrectionCalculation::workingOrderPutsTheFixedRowsLast()
{
    QFETCH(QVector<bool>, fixed);
    QFETCH(QVector<int>, order);
    QCOMPARE(tx::workingOrder(fixed), order);
}

void TestCorrectionCalculation::startFractionsShareWhatIsLeft()
{
    // 25 and 75 are shares of 0.25 and 0.75, and with 0.8 left to share they become 0.2 and 0.6.
    const QVector<double> shares = tx::startFractions({25, 75}, 0.8);
    QCOMPARE(shares.size(), 2);
    QVERIFY(std::abs(shares[0] - 0.2) < 1e-15 && std::abs(shares[1] - 0.6) < 1e-15);
    QCOMPARE(tx::startFractions({0, 0}, 0.8), (QVector<double>{0, 0}));
}

// Reference values worked by hand: T = Q x (b_d / B) / x_d for the limiting row d, sums
// T x x_r, additions max(0, sum - Q x b_r / B); above the maximum the additions are scaled
// to it and the sums become batch + addition.
void TestCorrectionCalculation::additionsToTheBatch_data()
{
    QTest::addColumn<QVector<double>>("batch");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<int>("limiting");
    QTest::addColumn<double>("total");
    QTest::addColumn<QVector<double>>("sums");
    QTest::addColumn<QVector<double>>("additions");
    QTest::addColumn<QVector<double>>("rescaledFractions");
    // Row 0 limits, with T = 100 x 0.5 / 0.4 = 125; row 1 would need only 83.3. The sums are 50
    // and 75, so 25 of row 1 is added.
    QTest::newRow("half and half") << QVector<double>{50, 50} << QVector<double>{0.4, 0.6} << 0 << 125.0
                                   << QVector<double>{50, 75} << QVector<double>{0, 25} << QVector<double>{};
    // T = 500 asks for 450 of row 1, an addition of 400. That is cut to the maximum of 200, so the
    // sums become 50 and 250 and the new fractions 50 / 300 and 250 / 300.
    QTest::newRow("above the maximum") << QVector<double>{50, 50} << QVector<double>{0.1, 0.9} << 0 << 500.0
                                       << QVector<double>{50, 250} << QVector<double>{0, 200}
                                       << QVector<double>{1.0 / 6.0, 5.0 / 6.0};
    // Row 0 keeps 0.005 of its former 0.2, which is 2.5 %. As the limiting row it would push the
    // total to 4000, so row 1 limits instead with 100 x 0.4 / 0.3 = 133.3.
    QTest::newRow("a share at 2.5 % is passed over")
        << QVector<double>{20, 40, 40} << QVector<double>{0.005, 0.3, 0.695} << 1 << 400.0 / 3.0
        << QVector<double>{2.0 / 3.0, 40, 92.0 + 2.0 / 3.0} << QVector<double>{0, 0, 52.0 + 2.0 / 3.0}
        << QVector<double>{};
    // No row limits, which is reported as -1, and the total stays at the quantity of 100. Row 1
    // then gets 100 - 50 = 50.
    QTest::newRow("first row at nothing") << QVector<double>{50, 50} << QVector<double>{0, 1} << -1 << 100.0
                                          << QVector<double>{0, 100} << QVector<double>{0, 50} << QVector<double>{};
    // Row 0 has nothing in the batch and cannot limit. Row 1 gives T = 100 / 0.8 = 125, and the 25
    // of row 0 is all addition.
    QTest::newRow("a row not in the batch") << QVector<double>{0, 100} << QVector<double>{0.2, 0.8} << 1 << 125.0
                                            << QVector<double>{25, 100} << QVector<double>{25, 0}
                                            << QVector<double>{};
    // The batch sums to zero, so b_r / B has no value; the batch counts as nothing and the whole
    // quantity is added.
    QTest::newRow("empty batch") << QVector<double>{0, 0} << QVector<double>{0.5, 0.5} << -1 << 100.0
                                 << QVector<double>{50, 50} << QVector<double>{50, 50} << QVector<double>{};
}

void TestCorrectionCalculation::additionsToTheBatch()
{
    QFETCH(QVector<double>, batch);
    QFETCH(QVector<double>, fractions);
    QFETCH(int, limiting);
    QFETCH(double, total);
    QFETCH(QVector<double>, sums);
    QFETCH(QVector<double>, additions);
    QFETCH(QVector<double>, rescaledFractions);
    // All rows use a quantity of 100 and a maximum of 200 for the additions.
    const tx::BatchAdditions result = tx::batchAdditions(batch, fractions, 100.0, 200.0);
    QCOMPARE(result.limiting, limiting);
    QVERIFY(std::abs(result.total - total) < 1e-9);
    QCOMPARE(result.sums.size(), sums.size());
    for (int r = 0; r < sums.size(); ++r) {
        QVERIFY2(std::abs(result.sums[r] - sums[r]) < 1e-9, qPrintable(QString::number(r)));
        QVERIFY2(std::abs(result.additions[r] - additions[r]) < 1e-9, qPrintable(QString::number(r)));
    }
    // An empty list in the data row means that no rescaling is expected, and then result.fractions
    // has to be empty too.
    QCOMPARE(result.rescaled, !rescaledFractions.isEmpty());
    QCOMPARE(result.fractions.size(), rescaledFractions.size());
    for (int r = 0; r < rescaledFractions.size(); ++r)
        QVERIFY(std::abs(result.fractions[r] - rescaledFractions[r]) < 1e-12);
    if (result.rescaled)
        QVERIFY(std::abs(std::accumulate(result.additions.begin(), result.additions.end(), 0.0) - 200.0) < 1e-9);
}

void TestCorrectionCalculation::sliderFractionsShareWhatIsLeft()
{
    const QVector<double> shares = tx::sliderFractions({2500, 7500}, 0.8);
    QVERIFY(std::abs(shares[0] - 0.2) < 1e-15 && std::abs(shares[1] - 0.6) < 1e-15);
    QCOMPARE(tx::sliderFractions({0, 0}, 1.0), (QVector<double>{0, 0}));
    // One slider moved alone changes both shares.
    const QVector<double> moved = tx::sliderFractions({5000, 5000}, 1.0);
    QCOMPARE(moved, (QVector<double>{0.5, 0.5}));
    // Positions are divided by their sum, so the slider left at 5000 falls to 5000 / 11000, about
    // 0.45.
    const QVector<double> after = tx::sliderFractions({6000, 5000}, 1.0);
    QVERIFY(after[1] < 0.5);
}

void TestCorrectionCalculation::probeTrialsStayOnTheScale()
{
    QVector<int> sliders{9990};
    QVector<int> trials;
    // Returns the same difference everywhere and notes where slider 0 stood at each call.
    const tx::SliderMeasure flat = [&trials](const QVector<int> &positions) {
        trials << positions[0];
        return 1.0;
    };
    // The flat 1.0 never beats the 0.5 passed in, so neither side finds anything and the answer is
    // 1.
    QCOMPARE(tx::probeDirection(sliders, 0, 9990, 100, 0.5, flat), 1);
    // 20 up, back to start, 20 down, back to start.
    QCOMPARE(trials.size(), 42);
    // The distance from the start grows as 0, 5, 15, 30. Upwards 9990 + 15 would be 10005, so this
    // trial and the later ones stop at 10000.
    QCOMPARE(trials.mid(0, 5), (QVector<int>{9990, 9995, 10000, 10000, 10000}));
    QCOMPARE(trials[20], 9990);
    QCOMPARE(trials.mid(21, 4), (QVector<int>{9990, 9985, 9975, 9960}));
    QCOMPARE(trials.last(), 9990);
    QCOMPARE(sliders[0], 9990);
}

void TestCorrectionCalculation::probeDirection_data()
{
    QTest::addColumn<double>("above");
    QTest::addColumn<double>("below");
    QTest::addColumn<int>("direction");
    // The start measures 1.0. Both sides improve on it equally, and the tie goes down.
    QTest::newRow("equal finds go down") << 0.5 << 0.5 << -1;
    QTest::newRow("better up") << 0.5 << 0.8 << 1;
    QTest::newRow("better down") << 0.8 << 0.5 << -1;
    // 2.0 is worse than the start on both sides; with nothing found the answer is up.
    QTest::newRow("nothing found") << 2.0 << 2.0 << 1;
    QTest::newRow("only down") << 2.0 << 0.5 << -1;
}

void TestCorrectionCalculation::probeDirection()
{
    QFETCH(double, above);
    QFETCH(double, below);
    QFETCH(int, direction);
    QVector<int> sliders{5000, 3000};
    const tx::SliderMeasure measure = [&](const QVector<int> &positions) {
        if (positions[0] == 5000)
            return 1.0;
        return positions[0] > 5000 ? above : below;
    };
    QCOMPARE(tx::probeDirection(sliders, 0, 5000, 100, 1.0, measure), direction);
    // Probing moves slider 0 but has to put it back, and the other slider is not touched.
    QCOMPARE(sliders, (QVector<int>{5000, 3000}));
}

// A bowl with its floor at 3000, 6000 and a difference of 0 there.
void TestCorrectionCalculation::sliderSearchFindsTheFloor()
{
    int calls = 0;
    const tx::SliderMeasure bowl = [&calls](const QVector<int> &positions) {
        ++calls;
        return std::hypot(positions[0] - 3000.0, positions[1] - 6000.0) / 100.0;
    };
    QVector<int> sliders{5000, 5000};
    const double start = bowl(sliders);
    // Measuring the start already counted one call, so the counter is cleared to count those of
    // the search.
    calls = 0;
    const double best = tx::sliderSearch(sliders, start, bowl, [] { return false; });
    QVERIFY(best <= tx::sliderSearchGoal);
    // The sliders must be left at the positions the returned difference belongs to, not at the
    // last ones tried.
    QCOMPARE(bowl(sliders), best);
    QVERIFY(calls > 0);
}

void TestCorrectionCalculation::sliderSearchStops_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("timeUp");
    // A start at or below the goal, or time that is already up, ends the search before its first
    // measurement.
    QTest::newRow("below the goal") << 0.15 << false;
    QTest::newRow("at the goal") << 0.2 << false;
    QTest::newRow("time up") << 5.0 << true;
}

void TestCorrectionCalculation::sliderSearchStops()
{
    QFETCH(double, start);
    QFETCH(bool, timeUp);
    int calls = 0;
    QVector<int> sliders{5000, 5000};
    const double best = tx::sliderSearch(
        sliders, start, [&calls](const QVector<int> &) { return ++calls, 0.0; }, [timeUp] { return timeUp; });
    QCOMPARE(calls, 0);
    QCOMPARE(best, start);
    QCOMPARE(sliders, (QVector<int>{5000, 5000}));
}

// Improvements that peter out: a difference that keeps falling never ends above the start,
// and a search that finds nothing better leaves the sliders where they were.
void TestCorrectionCalculation::sliderSearchNeverEndsWorse()
{
    QVector<int> sliders{4000, 6000};
    // The sine and cosine give this surface many local low points, so the search may stop in one
    // of them. Only the start value is required as an upper bound.
    const tx::SliderMeasure rough = [](const QVector<int> &positions) {
        return 1.0 + 0.5 * std::abs(std::sin(positions[0] * 0.01)) + 0.3 * std::abs(std::cos(positions[1] * 0.013));
    };
    const double start = rough(sliders);
    const double best = tx::sliderSearch(sliders, start, rough, [] { return false; });
    QVERIFY(best <= start);
    QCOMPARE(rough(sliders), best);

    QVector<int> flat{4000, 6000};
    // Every position measures the same as the start, so no move is an improvement and the sliders
    // have to come back exactly.
    tx::sliderSearch(flat, 1.0, [](const QVector<int> &) { return 1.0; }, [] { return false; });
    QCOMPARE(flat, (QVector<int>{4000, 6000}));
}

// No application object is created; the tests need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestCorrectionCalculation)
#include "TestCorrectionCalculation.moc"
