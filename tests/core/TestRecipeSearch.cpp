/*
 * Runs the recipe search over synthetic colorant sets and checks its result against a plain serial
 * loop of the same optimiser calls, against itself with other thread counts, and against other
 * kernel sets. A job is built from colorant sets, recipe sizes and a model whose standard is
 * itself a predicted mixture; the search and the serial loop then each turn it into sorted
 * recipes, which are compared bit for bit or, across kernel sets, within a tolerance. Further
 * tests cover progress reports, stopping and jobs with nothing to evaluate. The search gate and
 * the choice of kernels are program-wide state, so they are reset after each test.
 */
#include "ColorantFixtures.h"
#include "ColorFixtures.h"
#include "ColorSystem.h"
#include "Combinations.h"
#include "DefaultKernelSet.h"
#include "FormulaEx.h"
#include "NearlyEqual.h"
#include "RecipePrediction.h"
#include "RecipeSearch.h"
#include "Settings.h"

#include <QSemaphore>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// job() copies these into the search and serialRecipes() reads them directly, so both sides of a
// comparison use the same values. modelWithMixedStandard() repeats them as the last four of its
// own coefficients.
const double internalReflection[4] = {0.65, 0.06, 1.0, 0.4};

// The three quality-control tables: D65, A and TL84 under the 10 degree observer.
const tx::illuminant &table(int index)
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The index is not checked and must be 0, 1 or 2.
    static const tx::illuminant built[3] = {colorFixtures::builtTable(IlluminantD65, 1),
                                            colorFixtures::builtTable(IlluminantA, 1),
                                            colorFixtures::builtTable(IlluminantTL84, 1)};
    return built[index];
}

// The argument first shifts both the number and the synthetic colorant, but not the name: with
// first = 3 and size 6 the names end in 0 to 5 while the numbers run from 103 to 108. Two sets can
// therefore share numbers, and the file tells them apart.
tx::ColorantSet colorantSet(const QString &file, int size, double k1, int first = 0)
{
    tx::ColorantSet set;
    set.file = file;
    set.k1 = k1;
    for (int i = 0; i < size; ++i)
        set.colorants.append({QStringLiteral("%1 %2").arg(file).arg(i), 100 + first + i,
                              colorantFixtures::synthetic(first + i)});
    return set;
}

// Fit types 5 and up keep a band's value: such a colorant takes its mixture element's K and
// S as they stood before the call, which the search must make those of a fresh mixture. Of
// these, colorant 2 keeps K in every band, colorant 4 keeps S in every other band and
// colorant 5 keeps both in every band.
tx::ColorantSet setWithKeptFits(const QString &file, int size)
{
    // Colorants 2, 4 and 5 are changed below, so size must be at least 6.
    tx::ColorantSet set = colorantSet(file, size, 0.04);
    std::fill(std::begin(set.colorants[2].coefficients.typek), std::end(set.colorants[2].coefficients.typek), 7);
    // Even bands get the keeping type and odd bands stay as synthetic() made them, so one colorant
    // mixes both kinds of fit.
    for (int band = 0; band < tx::bandCount; band += 2)
        set.colorants[4].coefficients.typeS[band] = 9;
    std::fill(std::begin(set.colorants[5].coefficients.typek), std::end(set.colorants[5].coefficients.typek), 5);
    std::fill(std::begin(set.colorants[5].coefficients.typeS), std::end(set.colorants[5].coefficients.typeS), 5);
    return set;
}

// Colorant 3's K a quadratic and colorant 4's S a cubic in the concentration (fit types 1 and
// 3), so that the colorants side by side have fits of different degrees.
tx::ColorantSet setWithHigherFits(const QString &file, int size)
{
    tx::ColorantSet set = colorantSet(file, size, 0.03, 5);
    // These references point into the set's own array, so nothing may be added to or removed from
    // it while they are in use. Size must be at least 5.
    tx::colorant &quadratic = set.colorants[3].coefficients;
    tx::colorant &cubic = set.colorants[4].coefficients;
    std::fill(std::begin(quadratic.typek), std::end(quadratic.typek), 1);
    std::fill(std::begin(cubic.typeS), std::end(cubic.typeS), 3);
    for (int band = 0; band < tx::bandCount; ++band) {
        // Coefficients lie in blocks of bandCount values, one block per term. A first K
        // coefficient of 2 gives a second of 0.6; a first S coefficient of 2 gives -0.4 and 0.2
        // for the second and third.
        quadratic.coefK[tx::bandCount + band] = 0.3 * quadratic.coefK[band];
        cubic.coefS[tx::bandCount + band] = -0.2 * cubic.coefS[band];
        cubic.coefS[2 * tx::bandCount + band] = 0.1 * cubic.coefS[band];
    }
    return set;
}

// The colour of white, black and two absorbers mixed, as the standard.
kq::ModelSnapshot modelWithMixedStandard(int iterations)
{
    // The order is k1 first, then the four internal reflection values, as in serialRecipes(). The
    // k1 of 0.04 is that of most sets here, but not of those built with 0.02 or 0.03.
    const double coefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};
    // The fractions add up to 1.
    const double fractions[4] = {0.6, 0.05, 0.2, 0.15};
    tx::colorant colorants[4];
    tx::letdown mixture[4];
    for (int i = 0; i < 4; ++i) {
        // Takes synthetic colorants 0, 2, 3 and 4. A set built with first = 0 and at least five
        // colorants holds the same four, under the numbers 100, 102, 103 and 104, so its
        // four-colorant recipes include the standard's own combination.
        colorants[i] = colorantFixtures::synthetic(i == 0 ? 0 : i + 1);
        mixture[i].cc = fractions[i];
    }
    // Must come before evaluateMixture(), which takes its input from mixture[0].
    tx::predictReflectance(colorants, mixture, 4, tx::ksFactor(), false, coefficients);
    tx::sample standard;
    standard.flag_spec = 1;
    tx::evaluateMixture(standard, nullptr, mixture[0], &table(0), &table(1), &table(2), CieLab,
                        DiffDefault);
    kq::ModelSnapshot model;
    model.standard = {kq::SampleEx(standard)};
    model.illuminant1 = table(0);
    model.illuminant2 = table(1);
    model.illuminant3 = table(2);
    model.cieSystem = CieLab;
    model.cieDiff = DiffDefault;
    model.matchColorDE = 0.01;
    model.matchColorIteration = iterations;
    // Amounts are scaled to this total; sideBySideAgreesWithOneAtATime() divides by it to compare
    // fractions.
    model.quantityForFormulation = 100.0;
    return model;
}

tx::RecipeSearchJob job(const QVector<tx::ColorantSet> &sets, const QVector<int> &sizes, tx::MatchMode mode,
                        int keep, int threads)
{
    tx::RecipeSearchJob search;
    // Three optimiser steps unless the caller overwrites matchColorIteration afterwards.
    search.model = modelWithMixedStandard(3);
    search.sets = sets;
    search.recipeSizes = sizes;
    search.mode = mode;
    std::copy(std::begin(internalReflection), std::end(internalReflection), search.internalReflection);
    search.keep = keep;
    search.threads = threads;
    return search;
}

// The same job as a plain loop of optimiser calls over the listed combinations, sorted
// stably by dE: the order that ties keep when they are evaluated in turn.
QVector<kq::FormulaEx> serialRecipes(const tx::RecipeSearchJob &search)
{
    // Reads the sets, sizes, mode and model of the job but neither keep nor threads: the list is
    // complete, and the caller cuts it to the length it needs.
    QVector<kq::FormulaEx> recipes;
    tx::RecipeWorkspace workspace;
    for (const tx::ColorantSet &set : search.sets) {
        const double coefficients[5] = {set.k1, internalReflection[0], internalReflection[1], internalReflection[2],
                                        internalReflection[3]};
        QVector<int> items(set.colorants.size());
        // The items are positions 0 to size - 1, so each listed combination indexes straight into
        // set.colorants.
        std::iota(items.begin(), items.end(), 0);
        // Sizes are taken in the order given, not sorted: with {4, 2, 3} the four-colorant recipes
        // of a set come first. The stable sort keeps this order for ties, so the search has to
        // follow it too.
        for (int k : search.recipeSizes) {
            for (const QVector<int> &positions : stringCombinations(k, items)) {
                QVector<tx::colorant> colorants;
                for (int p : positions)
                    colorants << set.colorants[p].coefficients;
                // A new mixture for each recipe. Fits that keep a band's value read what the
                // mixture held before the call, so a reused one would carry K and S over from the
                // previous recipe.
                QVector<tx::letdown> mixture(k);
                const tx::ksFactor factor;
                // The recipe is given pointers to these local arrays, so they must not be resized
                // or destroyed before the optimiser call below.
                const tx::Recipe recipe{colorants.constData(), mixture.data(), k, &factor, coefficients};
                tx::sample out;
                out.flag_spec = 1;
                double dE = 0.0, meta = 0.0;
                // Fixed room for the amounts, with no check of k here: sizes must lie between 1
                // and maximumRecipeColorants.
                double amounts[tx::maximumRecipeColorants] = {};
                if (search.mode == tx::MatchMode::Coordinates)
                    tx::matchByCoordinates(out, dE, meta, amounts, recipe, search.model, workspace);
                else
                    tx::matchByCurve(out, dE, meta, amounts, recipe, search.model, workspace);
                // amounts[j] belongs to the j-th chosen colorant, so names and numbers are looked
                // up through positions[j] and not through j.
                QVector<kq::FormulaColorant> list;
                for (int j = 0; j < k; ++j)
                    list << kq::FormulaColorant(set.colorants[positions[j]].name, amounts[j],
                                                set.colorants[positions[j]].numero);
                recipes << kq::FormulaEx(out, list, dE, set.file, meta, search.mode == tx::MatchMode::Curve);
            }
        }
    }
    // formulaLessThan has to place non-finite dE consistently. A plain < treats NaN as equal to
    // every number, which is no valid ordering for a sort.
    std::stable_sort(recipes.begin(), recipes.end(), kq::formulaLessThan);
    return recipes;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A recipe's file and colorants, which name it within one search.
QString keyOf(const kq::FormulaEx &formula)
{
    // Gives, for example, "Paints 100 102 103". The numbers follow the recipe's own order, so two
    // keys match only if both sides list the colorants in the same order.
    QString key = formula.colorantFile();
    for (const kq::FormulaColorant &colorant : formula.colorants())
        key += QLatin1Char(' ') + QString::number(colorant.numero());
    return key;
}

// Every field, bit for bit.
QString difference(const kq::FormulaEx &a, const kq::FormulaEx &b)
{
    // Returns the first difference found as text for the failure message, or an empty string when
    // the recipes are equal.
    if (!sameBits(a.dE(), b.dE()) || !sameBits(a.mi, b.mi))
        return QStringLiteral("dE %1 / %2, mi %3 / %4").arg(a.dE()).arg(b.dE()).arg(a.mi).arg(b.mi);
    if (a.colorantFile() != b.colorantFile() || a.byCurve() != b.byCurve())
        return QStringLiteral("file or mode");
    // The samples are copied into locals to have addresses to compare. Comparing raw bytes takes
    // in the whole struct, so it holds only while tx::sample is plain data without pointers.
    const tx::sample sa = a.sample();
    const tx::sample sb = b.sample();
    if (std::memcmp(&sa, &sb, sizeof sa) != 0)
        return QStringLiteral("predicted sample");
    const QVector<kq::FormulaColorant> colorantsA = a.colorants();
    const QVector<kq::FormulaColorant> colorantsB = b.colorants();
    // Checked before the loop, which uses one index for both lists.
    if (colorantsA.size() != colorantsB.size())
        return QStringLiteral("colorant count");
    for (int i = 0; i < colorantsA.size(); ++i) {
        const kq::FormulaColorant &ca = colorantsA[i];
        const kq::FormulaColorant &cb = colorantsB[i];
        if (ca.colorant() != cb.colorant() || ca.numero() != cb.numero() || !sameBits(ca.quantity(), cb.quantity()))
            return QStringLiteral("colorant %1: %2 / %3").arg(i).arg(ca.colorant(), cb.colorant());
    }
    return QString();
}

void compareRecipes(const QVector<kq::FormulaEx> &actual, const QVector<kq::FormulaEx> &expected)
{
    // Guards expected[i] below. A failed check returns from this helper but not from the calling
    // test, which goes on with its next statement.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        const QString differs = difference(actual[i], expected[i]);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("recipe %1: %2").arg(i).arg(differs)));
    }
}

} // namespace

// Lets the type be a test data column. It specialises a Qt template and so must stand outside the
// unnamed namespace; QVector<int> needs no such line because Qt handles containers of known types
// itself.
Q_DECLARE_METATYPE(QVector<tx::ColorantSet>)

class TestRecipeSearch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void sameRecipesAsOneCallAfterAnother_data();
    void sameRecipesAsOneCallAfterAnother();
    void everyThreadCountGivesTheSameBits();
    void nonFiniteDifferencesComeLast_data();
    void nonFiniteDifferencesComeLast();
    void progressRisesToTheTotal_data();
    void progressRisesToTheTotal();
    void stopEndsTheSearchAtTheGate();
    void jobsWithoutCombinations_data();
    void jobsWithoutCombinations();
    void sideBySideAgreesWithOneAtATime_data();
    void sideBySideAgreesWithOneAtATime();
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // the test returned early. Without it a gate or kernel set left behind would affect the tests
    // that follow.
    void cleanup()
    {
        // An empty function removes the gate.
        tx::setRecipeSearchGate({});
        tx::setMixtureKernels(*tx::supportedMixtureKernels().back());
    }
};

void TestRecipeSearch::sameRecipesAsOneCallAfterAnother_data()
{
    QTest::addColumn<QVector<tx::ColorantSet>>("sets");
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("threads");
    const QVector<tx::ColorantSet> one{colorantSet(QStringLiteral("Paints"), 7, 0.04)};
    const QVector<tx::ColorantSet> two{colorantSet(QStringLiteral("First"), 5, 0.04),
                                       colorantSet(QStringLiteral("Second"), 6, 0.02, 3)};
    // The mode travels as an int, which needs no metatype declaration; the test casts it back.
    const int coordinates = int(tx::MatchMode::Coordinates);
    const int curve = int(tx::MatchMode::Curve);
    // Four of seven colorants give 35 recipes, so keep = 20 cuts the list; five of seven give 21,
    // which all fit within 1000.
    QTest::newRow("coordinates, one thread") << one << QVector<int>{4} << coordinates << 20 << 1;
    QTest::newRow("coordinates, eight threads") << one << QVector<int>{4} << coordinates << 20 << 8;
    QTest::newRow("curve, all kept") << one << QVector<int>{5} << curve << 1000 << 4;
    // The first file gives 5 + 10 + 10 recipes and the second 15 + 15 + 20, 75 in all, listed by
    // file and then by size.
    QTest::newRow("two files, three sizes") << two << QVector<int>{4, 2, 3} << coordinates << 1000 << 8;
    QTest::newRow("best three") << two << QVector<int>{2, 3} << curve << 3 << 3;
    const QVector<tx::ColorantSet> kept{setWithKeptFits(QStringLiteral("Kept"), 7)};
    QTest::newRow("fits that keep values, coordinates") << kept << QVector<int>{3, 4} << coordinates << 1000 << 4;
    QTest::newRow("fits that keep values, curve") << kept << QVector<int>{3, 4} << curve << 1000 << 4;
}

// The search against a loop of the optimiser over the listed combinations: the same
// recipes, in the same order, with their files, names, numbers and amounts.
void TestRecipeSearch::sameRecipesAsOneCallAfterAnother()
{
    const DefaultKernelSet exactKernels; // bit for bit: the wider sets round otherwise
    QFETCH(QVector<tx::ColorantSet>, sets);
    QFETCH(QVector<int>, sizes);
    QFETCH(int, mode);
    QFETCH(int, keep);
    QFETCH(int, threads);
    const tx::RecipeSearchJob search = job(sets, sizes, tx::MatchMode(mode), keep, threads);
    tx::RecipeSearchControl control;
    const tx::RecipeSearchResult result = tx::searchRecipes(search, control);
    // Runs while exactKernels is still in scope, so both sides use the same kernels.
    const QVector<kq::FormulaEx> serial = serialRecipes(search);
    QCOMPARE(result.total, qint64(serial.size()));
    // All combinations count as evaluated, including those that keep then drops: 35 of 35 where 20
    // are returned.
    QCOMPARE(result.evaluated, result.total);
    QVERIFY(!result.stopped);
    // mid() returns the whole list when keep exceeds its size.
    compareRecipes(result.best, serial.mid(0, keep));
}

void TestRecipeSearch::everyThreadCountGivesTheSameBits()
{
    // Nine colorants in sizes 4, 5 and 6 give 126 + 126 + 84 = 336 recipes for 20 places. Which
    // recipes survive, and how ties are ordered, must not depend on which thread finishes first.
    const QVector<tx::ColorantSet> sets{colorantSet(QStringLiteral("Paints"), 9, 0.04)};
    tx::RecipeSearchControl control;
    const tx::RecipeSearchResult single =
        tx::searchRecipes(job(sets, {4, 5, 6}, tx::MatchMode::Coordinates, 20, 1), control);
    QCOMPARE(single.best.size(), 20);
    for (int threads : {2, 3, 7, 16}) {
        tx::RecipeSearchControl again;
        const tx::RecipeSearchResult many =
            tx::searchRecipes(job(sets, {4, 5, 6}, tx::MatchMode::Coordinates, 20, threads), again);
        compareRecipes(many.best, single.best);
    }
}

// A colorant whose coefficients are undefined makes its recipes undefined; they come
// after every finite one, in the order they were evaluated. One without coefficients
// (K = S = 0, as a colorant without rows is read) just gives poor recipes.
void TestRecipeSearch::nonFiniteDifferencesComeLast_data()
{
    QTest::addColumn<bool>("isUndefined");
    // 15 recipes without the odd colorant, then the 20 with it.
    QTest::addColumn<int>("finiteRecipes");
    // Four of the six ordinary colorants give 15 recipes, and the odd one with three of the six
    // gives 20 more. With no coefficients all 35 stay finite.
    QTest::newRow("undefined coefficients") << true << 15;
    QTest::newRow("no coefficients") << false << 35;
}

void TestRecipeSearch::nonFiniteDifferencesComeLast()
{
    const DefaultKernelSet exactKernels; // bit for bit: the wider sets round otherwise
    QFETCH(bool, isUndefined);
    QFETCH(int, finiteRecipes);
    tx::colorant undefined = colorantFixtures::synthetic(3);
    std::fill(std::begin(undefined.coefK), std::end(undefined.coefK), std::nan(""));
    tx::ColorantSet set = colorantSet(QStringLiteral("Paints"), 6, 0.04);
    // Prepending moves the ordinary colorants up one position but leaves their names and numbers
    // as they were; 99 is free because theirs start at 100.
    set.colorants.prepend({QStringLiteral("Odd"), 99, isUndefined ? undefined : tx::colorant()});
    tx::RecipeSearchControl control;
    const tx::RecipeSearchResult result =
        tx::searchRecipes(job({set}, {4}, tx::MatchMode::Coordinates, 1000, 4), control);
    QCOMPARE(result.best.size(), 35);
    // Counts the leading finite recipes. The loops below then check that these rise in dE and that
    // no finite one follows the first undefined one.
    int firstUndefined = 0;
    while (firstUndefined < result.best.size() && std::isfinite(result.best[firstUndefined].dE()))
        ++firstUndefined;
    QCOMPARE(firstUndefined, finiteRecipes);
    for (int i = 1; i < firstUndefined; ++i)
        QVERIFY(result.best[i - 1].dE() <= result.best[i].dE());
    for (int i = firstUndefined; i < result.best.size(); ++i)
        QVERIFY(!std::isfinite(result.best[i].dE()));
    // The undefined recipes cannot be ordered by dE, so their order of evaluation is checked
    // against the serial list.
    compareRecipes(result.best, serialRecipes(job({set}, {4}, tx::MatchMode::Coordinates, 1000, 1)));
}

void TestRecipeSearch::progressRisesToTheTotal_data()
{
    QTest::addColumn<int>("colorants");
    QTest::newRow("15 combinations, a report each") << 6;
    QTest::newRow("10,626 combinations, at most 10,000 reports") << 24;
}

void TestRecipeSearch::progressRisesToTheTotal()
{
    QFETCH(int, colorants);
    std::vector<std::pair<qint64, qint64>> reports;
    tx::RecipeSearchControl control;
    // Appends without a lock although the search has four threads, so progress calls must not
    // overlap.
    control.progress = [&reports](qint64 done, qint64 total) { reports.emplace_back(done, total); };
    const tx::RecipeSearchResult result = tx::searchRecipes(
        job({colorantSet(QStringLiteral("Paints"), colorants, 0.04)}, {4}, tx::MatchMode::Coordinates, 20, 4),
        control);
    QCOMPARE(result.total, combinationCount(colorants, 4));
    // back() below needs at least one report.
    QVERIFY(!reports.empty());
    QVERIFY(reports.size() <= 10000);
    // However many reports are left out, the last one must give the full total.
    QCOMPARE(reports.back().first, result.total);
    for (size_t i = 0; i < reports.size(); ++i) {
        QCOMPARE(reports[i].second, result.total);
        if (i > 0)
            QVERIFY(reports[i].first > reports[i - 1].first);
    }
}

// The gate holds every thread before its first band; a stop lets them go without
// evaluating anything more.
void TestRecipeSearch::stopEndsTheSearchAtTheGate()
{
    // Captured by reference in the gate, so it must outlive the search; the join below sees to
    // that.
    QSemaphore entered;
    tx::setRecipeSearchGate([&entered](const std::atomic<bool> &stop) {
        entered.release();
        while (!stop.load())
            QThread::msleep(1);
    });
    tx::RecipeSearchControl control;
    tx::RecipeSearchResult result;
    std::thread search([&] {
        result = tx::searchRecipes(
            job({colorantSet(QStringLiteral("Paints"), 12, 0.04)}, {4}, tx::MatchMode::Coordinates, 20, 4), control);
    });
    // Waits up to 60 seconds for one release from each of the four threads. The stop comes after
    // this, so that all of them are known to be held at the gate.
    QVERIFY(entered.tryAcquire(4, 60000));
    control.stop = true;
    // result is written by the other thread and may be read only after the join.
    search.join();
    QVERIFY(result.stopped);
    // Four of twelve colorants: the total is the full count even when nothing is evaluated.
    QCOMPARE(result.total, qint64(495));
    QCOMPARE(result.evaluated, qint64(0));
    QVERIFY(result.best.isEmpty());
}

void TestRecipeSearch::jobsWithoutCombinations_data()
{
    QTest::addColumn<QVector<tx::ColorantSet>>("sets");
    QTest::addColumn<QVector<int>>("sizes");
    const QVector<tx::ColorantSet> three{colorantSet(QStringLiteral("Paints"), 3, 0.04)};
    QTest::newRow("size above the colorants") << three << QVector<int>{4};
    QTest::newRow("sizes outside 1..10") << three << QVector<int>{0, -1, 11};
    QTest::newRow("no set") << QVector<tx::ColorantSet>{} << QVector<int>{4};
    QTest::newRow("no size") << three << QVector<int>{};
    // Size 1 is a valid size, but there is no colorant to choose.
    QTest::newRow("an empty set") << QVector<tx::ColorantSet>{tx::ColorantSet()} << QVector<int>{1};
}

void TestRecipeSearch::jobsWithoutCombinations()
{
    QFETCH(QVector<tx::ColorantSet>, sets);
    QFETCH(QVector<int>, sizes);
    int reports = 0;
    tx::RecipeSearchControl control;
    control.progress = [&reports](qint64, qint64) { ++reports; };
    const tx::RecipeSearchJob search = job(sets, sizes, tx::MatchMode::Curve, 20, 4);
    // The count asked for beforehand and the one in the search's result must agree.
    QCOMPARE(tx::recipeSearchTotal(search), qint64(0));
    const tx::RecipeSearchResult result = tx::searchRecipes(search, control);
    QCOMPARE(result.total, qint64(0));
    QVERIFY(result.best.isEmpty());
    // Having nothing to do does not count as being stopped, and it makes no progress report
    // either.
    QVERIFY(!result.stopped);
    QCOMPARE(reports, 0);
}

// The wider kernel sets take the combinations of a search by coordinates side by side, one
// per lane. Every recipe must agree with the default set's, one call at a time, within the
// optimisers' tolerance, and carry the dE of its own record bit for bit; the recipes a lane
// cannot take (a colorant without coefficients, or with undefined ones) go one at a time.
// Sizes 2 to 6 of 7 to 9 colorants leave some groups with empty lanes at each size's end.
void TestRecipeSearch::sideBySideAgreesWithOneAtATime_data()
{
    QTest::addColumn<QVector<tx::ColorantSet>>("sets");
    QTest::addColumn<int>("iterations");
    const QVector<tx::ColorantSet> paints{colorantSet(QStringLiteral("Paints"), 9, 0.04)};
    QTest::newRow("linear fits, three steps") << paints << 3;
    QTest::newRow("linear fits, one step") << paints << 1;
    QTest::newRow("fits up to cubic, two files")
        << QVector<tx::ColorantSet>{setWithHigherFits(QStringLiteral("Cubic"), 8),
                                    colorantSet(QStringLiteral("Second"), 7, 0.02, 3)}
        << 3;
    tx::ColorantSet odd = colorantSet(QStringLiteral("Odd"), 7, 0.04);
    tx::colorant undefined = colorantFixtures::synthetic(3);
    std::fill(std::begin(undefined.coefK), std::end(undefined.coefK), std::nan(""));
    // After both inserts the two odd colorants stand at positions 2 and 5, among the ordinary ones
    // instead of at one end. Their numbers 98 and 99 keep the keys unique.
    odd.colorants.insert(2, {QStringLiteral("Undefined"), 98, undefined});
    odd.colorants.insert(5, {QStringLiteral("Empty"), 99, tx::colorant()});
    QTest::newRow("colorants whose steps fail") << QVector<tx::ColorantSet>{odd} << 3;
}

void TestRecipeSearch::sideBySideAgreesWithOneAtATime()
{
    constexpr double tolerance = 1e-9;
    QFETCH(QVector<tx::ColorantSet>, sets);
    QFETCH(int, iterations);
    // The largest row has 36 + 84 + 126 + 126 + 84 = 456 recipes, so keep = 100000 drops none and
    // each recipe can be looked up in the other list.
    tx::RecipeSearchJob search = job(sets, {2, 3, 4, 5, 6}, tx::MatchMode::Coordinates, 100000, 3);
    search.model.matchColorIteration = iterations;
    tx::RecipeSearchResult expected;
    {
        // The block ends the use of the default set before the loop below chooses other kernels.
        const DefaultKernelSet exactKernels;
        tx::RecipeSearchControl control;
        expected = tx::searchRecipes(search, control);
    }
    QCOMPARE(qint64(expected.best.size()), expected.total);
    // Recipes are matched by key and not by position, since rounding can swap two with nearly
    // equal dE.
    QHash<QString, int> expectedAt;
    for (int i = 0; i < expected.best.size(); ++i)
        expectedAt.insert(keyOf(expected.best[i]), i);
    int sideBySide = 0;
    for (const tx::MixtureKernels *kernels : tx::supportedMixtureKernels()) {
        // A set with no recipe lanes has no side-by-side path to compare.
        if (kernels->recipeLanes == 0)
            continue;
        ++sideBySide;
        qInfo("%s", kernels->name);
        tx::setMixtureKernels(*kernels);
        tx::RecipeSearchControl control;
        const tx::RecipeSearchResult result = tx::searchRecipes(search, control);
        QCOMPARE(result.best.size(), expected.best.size());
        for (int i = 0; i < result.best.size(); ++i) {
            const kq::FormulaEx &recipe = result.best[i];
            // Must come before the lookup: value() returns 0 for an unknown key, which would
            // silently compare with the first recipe.
            QVERIFY2(expectedAt.contains(keyOf(recipe)), qPrintable(keyOf(recipe)));
            const kq::FormulaEx &alone = expected.best[expectedAt.value(keyOf(recipe))];
            // Both must be finite or both not. Undefined pairs are then skipped, because NaN is
            // within no tolerance of anything.
            QCOMPARE(std::isfinite(recipe.dE()), std::isfinite(alone.dE()));
            if (!std::isfinite(alone.dE()))
                continue;
            QVERIFY2(sameBits(recipe.dE(), recipe.sample().res1[6]), qPrintable(keyOf(recipe)));
            TX_COMPARE_NEAR(recipe.dE(), alone.dE(), tolerance);
            // Divided by 100, the amounts are compared as fractions: 1e-9 there is 1e-7 in
            // quantity. Equal keys mean the same colorants in the same order, so j fits both
            // lists.
            for (int j = 0; j < recipe.colorants().size(); ++j)
                TX_COMPARE_NEAR(recipe.colorants()[j].quantity() / search.model.quantityForFormulation,
                                alone.colorants()[j].quantity() / search.model.quantityForFormulation, tolerance);
            // The order was not compared with the expected list, so it is checked here on its own.
            if (i > 0 && std::isfinite(result.best[i - 1].dE()))
                QVERIFY(result.best[i - 1].dE() <= recipe.dE());
        }
    }
    // Without such a set the loop has compared nothing, so the test reports a skip instead of a
    // pass.
    if (sideBySide == 0)
        QSKIP("this processor runs no kernel set that takes recipes side by side");
}

// Builds a main() with a QCoreApplication, so no display is needed. The class is defined in a
// source file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestRecipeSearch)
#include "TestRecipeSearch.moc"
