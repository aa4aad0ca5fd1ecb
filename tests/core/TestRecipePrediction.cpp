/*
 * Checks the prediction of a recipe's reflectance, its evaluation as a colour and the four
 * optimisers against hand-worked values, against separate functions that compute the same
 * quantities, and against each other across threads, kernel sets and entry points. A typical test
 * mixes a standard with predictedColour, wraps it with snapshotWith, builds a RecipeData and calls
 * run, whose Outcome can be compared byte for byte. The kernel set in use is global: main sets it
 * before each pass over the class and cleanup puts it back after a test that changed it. init and
 * cleanup also swap the Qt message handler, which gathers the trace lines.
 */
#include "AppFolderFixture.h"
#include "ColorDifference.h"
#include "ColorFixtures.h"
#include "ColorantFixtures.h"
#include "Colorimetry.h"
#include "ColorSystem.h"
#include "DefaultKernelSet.h"
#include "FormulaEx.h"
#include "KubelkaMunk.h"
#include "Matrix.h"
#include "MixtureKernels.h"
#include "NearlyEqual.h"
#include "QualityControlEx.h"
#include "RecipePrediction.h"
#include "Settings.h"

#include <QMutex>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The order is k1, ka2, kb2, kc2, kd2, as snapshotWith hands them to the model and as
// inverseSaunderson takes them. Every list of coefficients in these tests keeps it.
const QVector<double> saunderson = {0.04, 0.65, 0.06, 1.0, 0.4};

using colorantFixtures::synthetic;

// The colorants, mixture and coefficients of one recipe, owned by the test.
struct RecipeData
{
    // Two objects of one size start out identical, which lets a test build a second one as its
    // reference. The factor runs from 0.9 at band 0 through 1.0 at band 10 and on by 0.01 a band,
    // so a prediction that applies it differs from one that does not.
    explicit RecipeData(int size)
        : mixture(size)
    {
        for (int k = 0; k < size; ++k)
            colorants.append(synthetic(k));
        for (int b = 0; b < tx::bandCount; ++b)
            factor.factor[b] = 0.9 + 0.01 * b;
    }

    // The recipe only points into this object: it is usable while the object lives and its vectors
    // are not resized. mixture.data() is the writable pointer, because the optimisers put their
    // fractions back into the elements, where fractions() reads them.
    tx::Recipe recipe()
    {
        return {colorants.constData(), mixture.data(), int(mixture.size()), &factor,
                saunderson.constData()};
    }

    // Only cc is written, for as many elements as there are fractions; K, S and the reflectance of
    // an earlier prediction stay in the elements. The list must not be longer than the mixture.
    void setFractions(const QVector<double> &fractions)
    {
        for (int k = 0; k < fractions.size(); ++k)
            mixture[k].cc = fractions[k];
    }

    QVector<double> fractions() const
    {
        QVector<double> values;
        for (const tx::letdown &element : mixture)
            values.append(element.cc);
        return values;
    }

    QVector<tx::colorant> colorants;
    QVector<tx::letdown> mixture;
    tx::ksFactor factor;
};

// Three different illuminants, so that the three sets of tristimulus values of a colour differ.
// The second argument is the value that modelRecoversKnownAmounts writes as Observer/observer.
struct Tables
{
    tx::illuminant w1 = colorFixtures::builtTable(IlluminantD65, 1);
    tx::illuminant w2 = colorFixtures::builtTable(IlluminantA, 1);
    tx::illuminant w3 = colorFixtures::builtTable(IlluminantTL84, 1);
};

const Tables &tables()
{
    // Built on the first call and kept to the end of the program, so references to it stay valid.
    // Callers copy the tables into a snapshot or read them; none changes them.
    static const Tables built;
    return built;
}

// The colour of the first colorants of the synthetic set mixed at the given fractions.
tx::sample predictedColour(const QVector<double> &fractions)
{
    // The number of fractions decides how many synthetic colorants take part. Colorant k is the
    // same whatever the size, so a standard of four colorants can be an aim for a recipe of five
    // or six.
    RecipeData data(fractions.size());
    data.setFractions(fractions);
    tx::predictReflectance(data.colorants.constData(), data.mixture.data(), fractions.size(),
                           data.factor, false, saunderson.constData());
    // With flag_spec set the evaluation derives X, Y, Z from the predicted reflectance, which the
    // prediction leaves in element 0 of the mixture. No standard is passed, so the record gets
    // coordinates but no differences.
    tx::sample record;
    record.flag_spec = 1;
    const Tables &t = tables();
    tx::evaluateMixture(record, nullptr, data.mixture[0], &t.w1, &t.w2, &t.w3, CieLab,
                        DiffDefault);
    return record;
}

// Builds the model directly, without config.ini, so each test decides the iterations and the
// target itself. A quantity of 100 makes the amounts percentages: a fraction of 0.25 becomes 25. A
// target of 0.0 keeps a run from ending early, since a dE is never below zero.
kq::ModelSnapshot snapshotWith(const tx::sample &standard, int iterations, double target)
{
    kq::ModelSnapshot model;
    model.standard = {kq::SampleEx(standard)};
    model.illuminant1 = tables().w1;
    model.illuminant2 = tables().w2;
    model.illuminant3 = tables().w3;
    model.k1 = saunderson[0];
    model.ka2 = saunderson[1];
    model.kb2 = saunderson[2];
    model.kc2 = saunderson[3];
    model.kd2 = saunderson[4];
    model.matchColorDE = target;
    model.matchColorIteration = iterations;
    model.quantityForFormulation = 100.0;
    return model;
}

// They sum to 1 and belong to the first four synthetic colorants, so a match of four colorants by
// curve can give them back, as modelRecoversKnownAmounts checks.
const QVector<double> knownFractions = {0.55, 0.05, 0.25, 0.15};

// Everything an optimiser call hands back, for comparing calls.
struct Outcome
{
    tx::sample out;
    double dE = 0.0;
    double meta = 0.0;
    QVector<double> amounts;
    QVector<double> fractions;

    // The record, dE and meta are compared as bytes: a NaN equals the same NaN, which refused
    // recipes need, and a difference in the last bit counts. The two vectors are compared by
    // value, so a NaN among the amounts makes two outcomes unequal.
    bool operator==(const Outcome &other) const
    {
        return std::memcmp(&out, &other.out, sizeof out) == 0
            && std::memcmp(&dE, &other.dE, sizeof dE) == 0
            && std::memcmp(&meta, &other.meta, sizeof meta) == 0 && amounts == other.amounts
            && fractions == other.fractions;
    }
};

// The data tables carry these as int and the tests convert them back, which spares the enum a
// metatype declaration.
enum class Optimiser { MatchByCoordinates, MatchByCurve, CorrectByCoordinates, CorrectByCurve };

// A match sets its own start fractions, a correction starts from those in data. Either way the
// result is left in data, so a second correction on the same object goes on from there, and a test
// that wants the same start again must set the fractions anew.
Outcome run(Optimiser optimiser, RecipeData &data, const kq::ModelSnapshot &model,
            tx::RecipeWorkspace &workspace, const tx::RecipeCorrection &correction = {})
{
    Outcome result;
    result.out.flag_spec = 1;
    // The optimisers get a bare pointer without a length, so the vector must have its full size,
    // one amount per mixture element, before data() is taken.
    result.amounts.resize(data.mixture.size());
    const tx::Recipe recipe = data.recipe();
    double *amounts = result.amounts.data();
    switch (optimiser) {
    case Optimiser::MatchByCoordinates:
        tx::matchByCoordinates(result.out, result.dE, result.meta, amounts, recipe, model,
                               workspace);
        break;
    case Optimiser::MatchByCurve:
        tx::matchByCurve(result.out, result.dE, result.meta, amounts, recipe, model, workspace);
        break;
    case Optimiser::CorrectByCoordinates:
        tx::correctByCoordinates(result.out, result.dE, result.meta, amounts, recipe, correction,
                                 model, workspace);
        break;
    case Optimiser::CorrectByCurve:
        tx::correctByCurve(result.out, result.dE, result.meta, amounts, recipe, correction, model,
                           workspace);
        break;
    }
    result.fractions = data.fractions();
    return result;
}

// The first count colorants are varied and share remaining between them; the others keep their
// fractions. With 3 of 5 and a remaining of 0.8 the two fixed ones should hold 0.2. Target and
// compared record are left at their defaults.
tx::RecipeCorrection plainCorrection(int count, double remaining)
{
    tx::RecipeCorrection correction;
    correction.count = count;
    correction.remaining = remaining;
    return correction;
}

// The two tolerances add up, so the absolute one carries the check where the expected value is
// near zero. A NaN on either side makes the comparison false, so it fails a test instead of
// slipping through.
bool isNear(double actual, double expected, double relative, double absolute)
{
    return std::fabs(actual - expected) <= relative * std::fabs(expected) + absolute;
}

// The settings object lives only for this call and writes its change out when it is destroyed, so
// the value is in the file before the model next reads it.
void writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

// The trace lines of the curve correction, collected (from any thread) instead of printed;
// every other message goes to the test framework.
QMutex traceMutex;
QStringList traceLines;
// Filled by init with the handler it replaces. collectTrace calls it without a check, so
// collectTrace may be installed only while this is set.
QtMessageHandler frameworkHandler = nullptr;

// Only debug messages that start with "index:" are kept. Warnings go on to the test framework,
// without which QTest::ignoreMessage would never see the refusals that several tests announce. The
// lock covers the list alone and is not held while the other handler runs.
void collectTrace(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && message.startsWith(QLatin1String("index:"))) {
        QMutexLocker lock(&traceMutex);
        traceLines << message;
        return;
    }
    frameworkHandler(type, context, message);
}

// Swapping under the lock empties the collection and returns it in one go. It also serves to throw
// away earlier lines, as in init, where the result is not used.
QStringList takeTrace()
{
    QMutexLocker lock(&traceMutex);
    QStringList lines;
    lines.swap(traceLines);
    return lines;
}

// The kernel set this run of the test class uses (main runs it on each of two sets).
const tx::MixtureKernels *kernelsUnderTest = nullptr;

// The fractions from which the two match optimisers start: equal shares by curve, and by
// coordinates 1e-6 for every colorant but the first, which takes the rest. For four colorants that
// is 0.999997 and three times 1e-6.
QVector<double> startFractions(bool byCurve, int size)
{
    if (byCurve)
        return QVector<double>(size, 1.0 / size);
    QVector<double> fractions(size, 1e-6);
    fractions[0] = 1.0;
    // Subtracted one at a time and not as (size - 1) * 1e-6, because the result is compared for
    // equality with what the optimiser leaves and the two ways may round differently.
    for (int k = 1; k < size; ++k)
        fractions[0] -= 1e-6;
    return fractions;
}

} // namespace

// main creates one object for each kernel set it tries. The test framework calls init before and
// cleanup after every test function, and for a function with a data table around each of its rows,
// so no row sees the settings, trace lines or kernel set of another.
class TestRecipePrediction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void singleColorantWorkedValues();
    void predictionAgreesWithTheModelFunctions_data();
    void predictionAgreesWithTheModelFunctions();
    void evaluationAgreesWithTheColourFunctions_data();
    void evaluationAgreesWithTheColourFunctions();
    void evaluationWithoutSpectrumOrStandard();
    void cubeRootsAgreeWithTheLibrary();
    void slopesMatchFiniteDifferences_data();
    void slopesMatchFiniteDifferences();
    void updateOfTheFractions_data();
    void updateOfTheFractions();

    void startValuesWithoutIterations_data();
    void startValuesWithoutIterations();
    void oneIterationIsOneStep_data();
    void oneIterationIsOneStep();
    void iterationsContinueFromTheStep_data();
    void iterationsContinueFromTheStep();
    void stopsOnlyBelowTheTarget();
    void correctionKeepsTheFixedColorants();
    void coordinateRowsInUse_data();
    void coordinateRowsInUse();
    void expertCorrectionAimsAtTheTarget_data();
    void expertCorrectionAimsAtTheTarget();
    void curveCorrectionTracesItsDesign();
    void singularSystemKeepsTheFractions();
    void nonFiniteValuesGiveNonFiniteDE();
    void threadsAgreeWithSerialCalls();
    void kernelSetsAgreeWithTheDefault();
    void optimisersAgreeAcrossKernelSets();
    void pickedColorantsGiveTheSameRecords_data();
    void pickedColorantsGiveTheSameRecords();
    void refusedRecipesSortLast_data();
    void refusedRecipesSortLast();
    void coordinateDifferencesOutsideTheTable_data();
    void coordinateDifferencesOutsideTheTable();

    void modelRecoversKnownAmounts();
    void modelDefaultsFiveColorantsByCoordinates();
    void modelEntryPointsReadTheCurrentSettings();
    void modelCorrectionWithExpertTarget();
    void modelEvaluateMixtureRefusesAnEmptyMixture();
    void modelRefusesListsTooShort_data();
    void modelRefusesListsTooShort();

private:
    // A new folder for each test, so that config.ini from one test is gone in the next;
    // modelDefaultsFiveColorantsByCoordinates depends on finding none.
    std::unique_ptr<AppFolderFixture> m_folder;
};

// Lines still in the trace, such as those the threaded test leaves behind, are dropped first. The
// handler found here is kept so that cleanup can put the framework's own one back.
void TestRecipePrediction::init()
{
    m_folder = std::make_unique<AppFolderFixture>();
    takeTrace();
    frameworkHandler = qInstallMessageHandler(collectTrace);
}

// Runs after a failed test as well, so it is the place to undo global changes:
// optimisersAgreeAcrossKernelSets ends with the last set it tried in use, and a test may return
// early from its loop.
void TestRecipePrediction::cleanup()
{
    tx::setMixtureKernels(*kernelsUnderTest);
    qInstallMessageHandler(frameworkHandler);
    m_folder.reset();
}

// K = 0.25 c and S = c at c = 1: K/S = 0.25, rho = 1.25 - sqrt(0.5625) = 0.5, k2 = 0.68 / 1.2,
// R = (0.04 + 0.5 (0.96 - k2)) / (1 - 0.5 k2) = 71/215.
void TestRecipePrediction::singleColorantWorkedValues()
{
    // The root is that of (K/S)^2 + 2 K/S = 0.0625 + 0.5, which is 0.75. In k2 the numerator is
    // 0.65 + 0.06 * 0.5 = 0.68 and the denominator 1 + 0.4 * 0.5 = 1.2, with the coefficients
    // listed in saunderson.
    tx::colorant colorant;
    std::fill(colorant.coefK, colorant.coefK + tx::bandCount, 0.25);
    std::fill(colorant.coefS, colorant.coefS + tx::bandCount, 1.0);
    QVector<tx::letdown> mixture(1);
    mixture[0].cc = 1.0;
    tx::predictReflectance(&colorant, mixture.data(), 1, tx::ksFactor(), false,
                           saunderson.constData());
    tx::sample record;
    const Tables &t = tables();
    tx::evaluateMixture(record, nullptr, mixture[0], &t.w1, &t.w2, &t.w3, CieLab, DiffDefault);
    for (int b = 0; b < tx::bandCount; ++b) {
        TX_COMPARE_NEAR(mixture[0].rint[b], 0.5, 1e-15);
        TX_COMPARE_NEAR(mixture[0].reflectance[b], 0.33023255813953488, 1e-15);
        // The record holds percent where the mixture element holds a fraction of 1, so the
        // evaluation multiplies by 100.
        TX_COMPARE_NEAR(record.reflectance[b], 33.023255813953488, 1e-15);
        QCOMPARE(mixture[0].K[b], 0.25);
        QCOMPARE(mixture[0].S[b], 1.0);
    }
}

// The prediction runs in loops of its own; it must give exactly what mixing, rintFromKS and
// the inverse Saunderson correction give, for every fit type, with and without the factor,
// through zero bands and bands without scattering.
void TestRecipePrediction::predictionAgreesWithTheModelFunctions_data()
{
    // fitTypes is a word that the test turns into typek and typeS of each band; "linear" leaves
    // the types that the synthetic colorants come with.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("fitTypes");
    QTest::addColumn<bool>("applyFactor");
    QTest::addColumn<bool>("zeroBands");

    QTest::newRow("one linear colorant") << 1 << "linear" << false << false;
    QTest::newRow("six linear colorants") << 6 << "linear" << false << false;
    QTest::newRow("six with the batch factor") << 6 << "linear" << true << false;
    QTest::newRow("cubic fits") << 4 << "cubic" << false << false;
    QTest::newRow("quadratic fits") << 5 << "quadratic" << false << false;
    QTest::newRow("fit types per band, some kept") << 5 << "mixed" << true << false;
    QTest::newRow("zero bands and no scattering") << 3 << "linear" << false << true;
}

void TestRecipePrediction::predictionAgreesWithTheModelFunctions()
{
    const DefaultKernelSet exactKernels; // bit for bit: the wider sets round otherwise
    QFETCH(int, size);
    QFETCH(QString, fitTypes);
    QFETCH(bool, applyFactor);
    QFETCH(bool, zeroBands);

    RecipeData data(size);
    for (int k = 0; k < size; ++k) {
        tx::colorant &colorant = data.colorants[k];
        for (int b = 0; b < tx::bandCount; ++b) {
            // The coefficients lie in blocks of bandCount values. Block 0 keeps the synthetic
            // values; blocks 1 and 2 are filled in all rows, so the linear rows also show that a
            // linear fit takes no notice of them.
            colorant.coefK[tx::bandCount + b] = 0.3 - 0.01 * k;
            colorant.coefK[2 * tx::bandCount + b] = -0.2;
            colorant.coefS[tx::bandCount + b] = 0.1;
            colorant.coefS[2 * tx::bandCount + b] = 0.05 * k;
            if (fitTypes == "cubic") {
                colorant.typek[b] = 3;
                colorant.typeS[b] = 4;
            } else if (fitTypes == "quadratic") {
                colorant.typek[b] = 1;
                colorant.typeS[b] = 2;
            } else if (fitTypes == "mixed") {
                // The types change from band to band and from colorant to colorant: typek runs
                // through 0 to 6, while typeS alternates between two values within a colorant, 1
                // and 4 for k = 1. A loop that took the type of the first band for the whole
                // colorant would be found out.
                colorant.typek[b] = char((b + k) % 7);
                colorant.typeS[b] = char((b * 3 + k) % 6);
            }
        }
        // The fractions need not sum to 1: five colorants give 0.1 to 0.62, 1.8 in all. Neither
        // way of computing scales them, and only equal input matters here.
        data.mixture[k].cc = 0.1 + 0.13 * k;
        for (int b = 0; b < tx::bandCount; ++b) {
            data.mixture[k].K[b] = 0.7; // what a kept fit type leaves
            data.mixture[k].S[b] = 0.6;
        }
    }
    if (zeroBands) {
        for (tx::colorant &colorant : data.colorants) {
            // All colorants lose K and S in these bands, since one that still scattered would keep
            // the sum above zero. Bands 0, 7, 8 and 31 then have K/S as 0/0, while bands 20 to 22
            // lose only S and divide by zero.
            for (int b : {0, 7, 8, 31}) {
                colorant.coefK[b] = 0.0;
                colorant.coefS[b] = 0.0;
            }
            colorant.coefS[20] = 0.0;
            colorant.coefS[21] = 0.0;
            colorant.coefS[22] = 0.0;
        }
    }
    // Copied before the prediction, because both ways must start from the same cc and the same
    // preset K and S. The prediction overwrites K and S except where a fit type keeps them.
    QVector<tx::letdown> reference = data.mixture;

    tx::predictReflectance(data.colorants.constData(), data.mixture.data(), size, data.factor,
                           applyFactor, saunderson.constData());
    // The three calls build on each other: the mixing leaves the sums of K and S in element 0,
    // rintFromKS turns these into the internal reflectance, and the Saunderson step turns that
    // into the reflectance.
    tx::mixColorants(data.colorants.constData(), reference.data(), size, data.factor,
                     applyFactor);
    tx::rintFromKS(reference[0]);
    tx::inverseSaunderson(reference[0], saunderson[0], saunderson[1], saunderson[2],
                          saunderson[3], saunderson[4]);

    // Comparing bytes also tells apart signed zeros and holds for NaN, which == would not. K and S
    // are checked in all elements, as each keeps the values of its own colorant, but the
    // reflectances only in element 0.
    for (int k = 0; k < size; ++k) {
        QVERIFY(std::memcmp(data.mixture[k].K, reference[k].K, sizeof reference[k].K) == 0);
        QVERIFY(std::memcmp(data.mixture[k].S, reference[k].S, sizeof reference[k].S) == 0);
    }
    QVERIFY(std::memcmp(data.mixture[0].rint, reference[0].rint, sizeof reference[0].rint) == 0);
    QVERIFY(std::memcmp(data.mixture[0].reflectance, reference[0].reflectance,
                        sizeof reference[0].reflectance) == 0);
}

// The evaluation of a prediction gives what the colour functions of the quality-control list
// give: tristimulus values, display colours and the correlation value exactly, the rest to
// the last bits of the cube roots.
void TestRecipePrediction::evaluationAgreesWithTheColourFunctions_data()
{
    // Each row pairs a colour system with a difference formula that goes with it. Pairs outside
    // this table behave differently and are covered by coordinateDifferencesOutsideTheTable.
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    QTest::addColumn<bool>("withStandard");

    QTest::newRow("CIE Lab") << int(CieLab) << int(DiffDefault) << true;
    QTest::newRow("CIE Lab without standard") << int(CieLab) << int(DiffDefault) << false;
    QTest::newRow("LabCh 76") << int(CieLabCh) << int(DiffDefault) << true;
    QTest::newRow("LabCh CIE94") << int(CieLabCh) << int(DiffLabCh94) << true;
    QTest::newRow("LabCh CMC") << int(CieLabCh) << int(DiffCmc) << true;
    QTest::newRow("Hunter Lab") << int(HunterLab) << int(DiffDefault) << true;
    QTest::newRow("CIE Luv") << int(CieLuv) << int(DiffDefault) << true;
    QTest::newRow("CIE LuvCh") << int(CieLuvCh) << int(DiffDefault) << true;
    QTest::newRow("UCS 64") << int(Ucs64) << int(DiffDefault) << true;
    QTest::newRow("XYZ") << int(CieXyz) << int(DiffDefault) << true;
    QTest::newRow("XYZ FMC-2") << int(CieXyz) << int(DiffFmc2) << true;
    QTest::newRow("Yxy") << int(CieYxy) << int(DiffDefault) << true;
    QTest::newRow("Yxy NBS") << int(CieYxy) << int(DiffNbs) << true;
}

void TestRecipePrediction::evaluationAgreesWithTheColourFunctions()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    QFETCH(bool, withStandard);
    const Tables &t = tables();

    // Dark and light mixtures, so that both branches of the CIELAB function are taken.
    const QVector<QVector<double>> recipes = {{0.55, 0.05, 0.25, 0.15}, {0.02, 0.9, 0.04, 0.04},
                                              {0.97, 0.0, 0.01, 0.02}};
    for (const QVector<double> &fractions : recipes) {
        RecipeData data(fractions.size());
        data.setFractions(fractions);
        tx::predictReflectance(data.colorants.constData(), data.mixture.data(), fractions.size(),
                               data.factor, false, saunderson.constData());
        // predictedColour evaluates in CIELAB, so the standard's coordinates are computed again in
        // the system of the row before any difference is taken from them.
        tx::sample standard = predictedColour({0.5, 0.1, 0.2, 0.2});
        computeCoordinates(&standard, &t.w1, &t.w2, &t.w3, system);
        // Both ways take the standard by a pointer they can write through, so each gets a copy of
        // its own; the loop at the end compares what became of the two.
        tx::sample referenceStandard = standard;

        tx::sample record;
        record.flag_spec = 1;
        // Copied while the record is still untouched, so a slot that neither way writes is equal
        // on both sides.
        tx::sample reference = record;
        tx::evaluateMixture(record, withStandard ? &standard : nullptr, data.mixture[0], &t.w1,
                            &t.w2, &t.w3, system, formula);

        // The reference goes the long way round: percent reflectance, tristimulus values,
        // coordinates and display colours, then the differences from the standard. Each call reads
        // what an earlier one wrote, so the order is fixed.
        for (int b = 0; b < tx::bandCount; ++b)
            reference.reflectance[b] = data.mixture[0].reflectance[b] * 100.0;
        computeXYZ(&reference, &t.w1, &t.w2, &t.w3);
        computeCoordinates(&reference, &t.w1, &t.w2, &t.w3, system);
        computeDisplayColors(&reference, &t.w1, &t.w2, &t.w3);
        if (withStandard) {
            computeDifferences(&reference, &referenceStandard, &t.w1, &t.w2, &t.w3, 1, 1, 1, 1, 1,
                               1, system, formula);
            computeMetamerismIndex(&reference, &referenceStandard, &t.w1, &t.w2, &t.w3);
            computeMeta(&reference, &referenceStandard);
        }

        QVERIFY(std::memcmp(record.reflectance, reference.reflectance,
                            sizeof reference.reflectance) == 0);
        // The differences are compared with 0.0 because QCOMPARE allows doubles a relative error
        // of 1e-12. Against zero that allowance vanishes, so only exactly equal values pass.
        const double exact[] = {record.X1 - reference.X1, record.Y1 - reference.Y1,
                                record.Z1 - reference.Z1, record.X2 - reference.X2,
                                record.Y2 - reference.Y2, record.Z2 - reference.Z2,
                                record.X3 - reference.X3, record.Y3 - reference.Y3,
                                record.Z3 - reference.Z3, record.meta - reference.meta};
        for (double difference : exact)
            QCOMPARE(difference, 0.0);
        QCOMPARE(record.rgb1, reference.rgb1);
        QCOMPARE(record.rgb2, reference.rgb2);
        QCOMPARE(record.rgb3, reference.rgb3);
        // Slots 0 to 2 hold the coordinates, 3 to 5 the differences and 6 the dE. The coordinates
        // go through a cube root, hence a tolerance here where the tristimulus values above get
        // none.
        for (int i = 0; i < 8; ++i) {
            const QByteArray slot = QByteArray::number(i);
            QVERIFY2(isNear(record.res1[i], reference.res1[i], 1e-12, 1e-12), slot);
            QVERIFY2(isNear(record.res2[i], reference.res2[i], 1e-12, 1e-12), slot);
            QVERIFY2(isNear(record.res3[i], reference.res3[i], 1e-12, 1e-12), slot);
        }
        for (int i = 0; i < 3; ++i) {
            QVERIFY(isNear(standard.res1[i], referenceStandard.res1[i], 1e-12, 1e-12));
            QVERIFY(isNear(standard.res3[i], referenceStandard.res3[i], 1e-12, 1e-12));
        }
    }
}

// Without a spectrum the record keeps its X, Y, Z and gets coordinates from them; without a
// standard its differences, metamerism indices and correlation value stay as they were.
void TestRecipePrediction::evaluationWithoutSpectrumOrStandard()
{
    const Tables &t = tables();
    RecipeData data(4);
    data.setFractions(knownFractions);
    tx::predictReflectance(data.colorants.constData(), data.mixture.data(), 4, data.factor,
                           false, saunderson.constData());
    // All three illuminants get the same X, Y, Z, and the record is not flagged as having a
    // spectrum. The prediction of knownFractions passed along has other values, so taking X, Y, Z
    // from it would show.
    tx::sample record = colorFixtures::withTristimulus(41.24, 21.26, 1.93);
    // 7.0 is a marker in places that only a comparison with a standard writes; it must still be
    // there after the evaluation.
    record.res1[3] = record.res1[6] = record.res2[7] = record.meta = 7.0;
    tx::evaluateMixture(record, nullptr, data.mixture[0], &t.w1, &t.w2, &t.w3, CieLab,
                        DiffDefault);

    QCOMPARE(record.X1, 41.24);
    QCOMPARE(record.Z3, 1.93);
    double L = 0, a = 0, b = 0;
    xyzToLab(41.24, 21.26, 1.93, t.w1.Xn, t.w1.Yn, t.w1.Zn, L, a, b);
    QVERIFY(isNear(record.res1[0], L, 1e-13, 0));
    QVERIFY(isNear(record.res1[1], a, 1e-13, 0));
    QVERIFY(isNear(record.res1[2], b, 1e-13, 0));
    // The reflectance is written to the record even so; the flag only decides where X, Y, Z come
    // from.
    QCOMPARE(record.reflectance[3], data.mixture[0].reflectance[3] * 100.0);
    QCOMPARE(record.res1[3], 7.0);
    QCOMPARE(record.res1[6], 7.0);
    QCOMPARE(record.res2[7], 7.0);
    QCOMPARE(record.meta, 7.0);
}

// The CIELAB values of an evaluation against xyzToLab over the whole range of lightness,
// from colours with given tristimulus values: the cube roots agree to an ulp or two.
void TestRecipePrediction::cubeRootsAgreeWithTheLibrary()
{
    const Tables &t = tables();
    // An empty prediction will do, because a record without a spectrum keeps the tristimulus
    // values it is given.
    const tx::letdown prediction;
    for (int i = 0; i <= 2000; ++i) {
        // Y runs from 0.75 to 75 in equal ratios, while X/Y rises from 0.6 to 1.2 and Z/Y falls
        // from 1.4 to 0.4. With a white of Y 100, the change from the straight line to the cube
        // root at 0.008856 is crossed near i = 72.
        const double Y = 0.05 * std::pow(10.0, i / 1000.0) * 15.0;
        const double X = Y * (0.6 + 0.0003 * i);
        const double Z = Y * (1.4 - 0.0005 * i);
        tx::sample record = colorFixtures::withTristimulus(X, Y, Z);
        tx::evaluateMixture(record, nullptr, prediction, &t.w1, &t.w2, &t.w3, CieLab,
                            DiffDefault);
        double L = 0, a = 0, b = 0;
        xyzToLab(X, Y, Z, t.w2.Xn, t.w2.Yn, t.w2.Zn, L, a, b);
        // The bounds are absolute and follow the factors of CIELAB: a is 500 times and b 200 times
        // a difference of two roots, L 116 times a single one, so a rounding error in a root shows
        // most in a.
        QVERIFY2(std::fabs(record.res2[0] - L) <= 5e-14 && std::fabs(record.res2[1] - a) <= 3e-13
                     && std::fabs(record.res2[2] - b) <= 2e-13,
                 qPrintable(QString("Y = %1: %2 %3 %4 against %5 %6 %7").arg(Y)
                                .arg(record.res2[0], 0, 'g', 17).arg(record.res2[1], 0, 'g', 17)
                                .arg(record.res2[2], 0, 'g', 17).arg(L, 0, 'g', 17)
                                .arg(a, 0, 'g', 17).arg(b, 0, 'g', 17)));
    }
}

// dR/dc_j against central differences of the prediction, colorant 0 taking up the
// difference, for linear colorants.
void TestRecipePrediction::slopesMatchFiniteDifferences_data()
{
    // The fractions of each row sum to 1, with colorant 0 holding a share large enough to give up
    // the small shift of the finite differences.
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<bool>("applyFactor");
    QTest::addColumn<QVector<double>>("coefficients");

    QTest::newRow("4 colorants") << QVector<double>{0.4, 0.2, 0.3, 0.1} << false << saunderson;
    QTest::newRow("5 colorants, factor") << QVector<double>{0.3, 0.1, 0.2, 0.15, 0.25} << true
                                         << saunderson;
    QTest::newRow("6 colorants") << QVector<double>{0.5, 0.02, 0.08, 0.1, 0.2, 0.1} << false
                                 << saunderson;
    QTest::newRow("other coefficients") << QVector<double>{0.4, 0.2, 0.3, 0.1} << false
                                        << QVector<double>{0.02, 0.5, 0.1, 0.9, 0.3};
    // This row and the two after it set ka2 and kb2 to zero, together and then one at a time, so
    // that terms of the internal reflection drop out of the derivative in turn.
    QTest::newRow("no internal reflection") << QVector<double>{0.4, 0.2, 0.3, 0.1} << false
                                            << QVector<double>{0.04, 0.0, 0.0, 1.0, 0.4};
    QTest::newRow("constant internal reflection") << QVector<double>{0.4, 0.2, 0.3, 0.1} << false
                                                  << QVector<double>{0.04, 0.65, 0.0, 1.0, 0.4};
    QTest::newRow("internal reflection from zero") << QVector<double>{0.4, 0.2, 0.3, 0.1} << false
                                                   << QVector<double>{0.04, 0.0, 0.06, 1.0, 0.4};
}

void TestRecipePrediction::slopesMatchFiniteDifferences()
{
    QFETCH(QVector<double>, fractions);
    QFETCH(bool, applyFactor);
    QFETCH(QVector<double>, coefficients);
    const int n = fractions.size();

    RecipeData data(n);
    data.setFractions(fractions);
    tx::Recipe recipe = data.recipe();
    recipe.coefficients = coefficients.constData();
    // The slopes belong to a prediction and are worked out from the values it leaves in the
    // mixture, so the prediction has to come first and with the same factor and coefficients.
    tx::predictReflectance(recipe.colorants, recipe.mixture, n, data.factor, applyFactor,
                           recipe.coefficients);
    // One row of bandCount values for each colorant but the first. Colorant 0 has none because it
    // takes up the change of the others; row j - 1 belongs to colorant j.
    std::vector<double> slopes((n - 1) * tx::bandCount);
    tx::reflectanceSlopes(recipe, n, applyFactor, slopes.data());

    // Predicts afresh with colorant j raised by shift and colorant 0 lowered by as much, so the
    // sum stays at 1. This is the same rule under which the slopes are taken: dR/dc_j here means
    // one goes up while the other goes down.
    auto reflectanceAt = [&](int j, double shift) {
        RecipeData shifted(n);
        shifted.setFractions(fractions);
        shifted.mixture[j].cc += shift;
        shifted.mixture[0].cc -= shift;
        tx::predictReflectance(shifted.colorants.constData(), shifted.mixture.data(), n,
                               data.factor, applyFactor, coefficients.constData());
        return QVector<double>(std::begin(shifted.mixture[0].reflectance),
                               std::end(shifted.mixture[0].reflectance));
    };
    // A step of 1e-6 leaves an error of the order of h squared, while rounding of about 1e-16 in R
    // grows to about 1e-10 in the quotient. The absolute tolerance of 1e-9 lies above both.
    constexpr double h = 1e-6;
    for (int j = 1; j < n; ++j) {
        const QVector<double> up = reflectanceAt(j, h);
        const QVector<double> down = reflectanceAt(j, -h);
        for (int b = 0; b < tx::bandCount; ++b) {
            const double expected = (up[b] - down[b]) / (2 * h);
            const double actual = slopes[(j - 1) * tx::bandCount + b];
            QVERIFY2(isNear(actual, expected, 1e-5, 1e-9),
                     qPrintable(QString("colorant %1 band %2: %3, finite differences %4")
                                    .arg(j).arg(b).arg(actual, 0, 'g', 12)
                                    .arg(expected, 0, 'g', 12)));
        }
    }
}

// Expected fractions worked out by hand from the rule: q_j / share + step, 1e-6 where
// negative, q_0 the rest of 1 (1e-6 where negative), then scaled to sum to share.
void TestRecipePrediction::updateOfTheFractions_data()
{
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<QVector<double>>("step");
    QTest::addColumn<int>("varied");
    QTest::addColumn<double>("share");
    QTest::addColumn<QVector<double>>("expected");

    // Traced: q1 = 0.75, q2 = -0.35 becomes 1e-6, q3 = 0.35; the rest is -0.100001 and becomes
    // 1e-6 too. The sum is 1.100002, and 0.75 / 1.100002 = 0.681817.
    QTest::newRow("negative colorant and negative rest")
        << QVector<double>{0.25, 0.25, 0.25, 0.25} << QVector<double>{0.5, -0.6, 0.1} << 4 << 1.0
        << QVector<double>{9.090892562013524e-07, 0.6818169421510143, 9.090892562013524e-07,
                           0.31818123967047335};
    // Traced: 0.3 / 0.8 + 0.05 = 0.425, and 0.1 / 0.8 - 0.2 = -0.075 becomes 1e-6, which leaves
    // 0.574999 for colorant 0. Times 0.8 these are 0.34, 8e-7 and 0.4599992. The last two
    // colorants are not varied and stay.
    QTest::newRow("correction within 0.8")
        << QVector<double>{0.4, 0.3, 0.1, 0.15, 0.05} << QVector<double>{0.05, -0.2} << 3 << 0.8
        << QVector<double>{0.45999920000000005, 0.34, 8e-07, 0.15, 0.05};
    QTest::newRow("zero step") << QVector<double>{0.5, 0.3, 0.2} << QVector<double>{0.0, 0.0}
                               << 3 << 1.0 << QVector<double>{0.5, 0.3, 0.2};
    // A single colorant has no step; it is the rest of 1 and so gets the whole share, whatever it
    // held before.
    QTest::newRow("one colorant") << QVector<double>{0.3} << QVector<double>{} << 1 << 1.0
                                  << QVector<double>{1.0};
}

void TestRecipePrediction::updateOfTheFractions()
{
    QFETCH(QVector<double>, fractions);
    QFETCH(QVector<double>, step);
    QFETCH(int, varied);
    QFETCH(double, share);
    QFETCH(QVector<double>, expected);

    QVector<tx::letdown> mixture(fractions.size());
    for (int k = 0; k < fractions.size(); ++k)
        mixture[k].cc = fractions[k];
    tx::updateConcentrations(mixture.data(), step.constData(), varied, share);
    double sum = 0.0;
    for (int k = 0; k < fractions.size(); ++k) {
        TX_COMPARE_NEAR(mixture[k].cc, expected[k], 1e-15);
        // Only the varied colorants share out share; the others are outside this sum but were
        // compared with their expected values above.
        if (k < varied)
            sum += mixture[k].cc;
    }
    TX_COMPARE_NEAR(sum, share, 1e-15);
}

// With no iteration the fractions are the start values (or the caller's), the amounts follow
// from them and dE and meta are those of the sample passed in; nothing is predicted.
void TestRecipePrediction::startValuesWithoutIterations_data()
{
    QTest::addColumn<int>("optimiser");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QVector<double>>("expected");

    // Written as repeated subtraction for the same rounding as in the optimiser, since the
    // fractions are compared closely. It equals startFractions(false, 4).
    const QVector<double> fromFirst = {1.0 - 1e-6 - 1e-6 - 1e-6, 1e-6, 1e-6, 1e-6};
    const QVector<double> given = {0.4, 0.3, 0.2, 0.1};
    QTest::newRow("coordinates") << int(Optimiser::MatchByCoordinates) << 0 << fromFirst;
    QTest::newRow("coordinates, negative count") << int(Optimiser::MatchByCoordinates) << -3
                                                 << fromFirst;
    QTest::newRow("curve") << int(Optimiser::MatchByCurve) << 0
                           << QVector<double>{0.25, 0.25, 0.25, 0.25};
    // The corrections have no start values of their own: they keep what the caller put into the
    // mixture, here the same list the test sets for all rows.
    QTest::newRow("coordinate correction") << int(Optimiser::CorrectByCoordinates) << 0 << given;
    QTest::newRow("curve correction") << int(Optimiser::CorrectByCurve) << 0 << given;
}

void TestRecipePrediction::startValuesWithoutIterations()
{
    QFETCH(int, optimiser);
    QFETCH(int, iterations);
    QFETCH(QVector<double>, expected);

    RecipeData data(4);
    data.setFractions({0.4, 0.3, 0.2, 0.1});
    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), iterations, 0.2);
    tx::RecipeWorkspace workspace;
    // The record is filled with markers before the call: dE must come back as its res1[6] and meta
    // as its meta, and the 12.0 must survive, which shows that no prediction was written. run
    // cannot be used here because it starts from a new record.
    tx::sample out;
    out.res1[6] = 3.5;
    out.meta = 0.25;
    out.reflectance[5] = 12.0;
    double dE = 0.0, meta = 0.0;
    double amounts[4] = {};
    const tx::Recipe recipe = data.recipe();
    const tx::RecipeCorrection correction = plainCorrection(4, 1.0);
    switch (Optimiser(optimiser)) {
    case Optimiser::MatchByCoordinates:
        tx::matchByCoordinates(out, dE, meta, amounts, recipe, model, workspace);
        break;
    case Optimiser::MatchByCurve:
        tx::matchByCurve(out, dE, meta, amounts, recipe, model, workspace);
        // By curve the optimiser sets the spectrum flag itself, even without an iteration. For the
        // other optimisers the caller sets it, as run does.
        QCOMPARE(out.flag_spec, 1);
        break;
    case Optimiser::CorrectByCoordinates:
        tx::correctByCoordinates(out, dE, meta, amounts, recipe, correction, model, workspace);
        break;
    case Optimiser::CorrectByCurve:
        tx::correctByCurve(out, dE, meta, amounts, recipe, correction, model, workspace);
        break;
    }
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(data.mixture[k].cc, expected[k]);
        // The quantity of the snapshot is 100, so each amount is 100 times its fraction.
        TX_COMPARE_NEAR(amounts[k], 100.0 * expected[k], 1e-13);
    }
    QCOMPARE(dE, 3.5);
    QCOMPARE(meta, 0.25);
    QCOMPARE(out.reflectance[5], 12.0);
    // The mixture elements started with K at zero; a prediction would have filled them.
    QCOMPARE(data.mixture[0].K[0], 0.0);
    if (Optimiser(optimiser) == Optimiser::MatchByCoordinates) {
        // 100 * (1 - 3e-6) = 99.9997, and 1e-6 of 100 is 0.0001.
        TX_COMPARE_NEAR(amounts[0], 99.9997, 1e-12);
        TX_COMPARE_NEAR(amounts[1], 0.0001, 1e-12);
    }
}

// One iteration against the step worked out from the slopes with the matrix routines in the
// order the step is defined: J^-1 r for the tristimulus values (rows dX1, dY1, ...), and
// (D^T D)^-1 D^T residual for the curve, then the update of the fractions.
void TestRecipePrediction::oneIterationIsOneStep_data()
{
    // An empty list of fractions marks a match, which sets its own start. In the correction rows
    // remaining is what the fixed colorants leave: 1 - 0.15 - 0.05 = 0.8 and 1 - 0.05 = 0.95.
    QTest::addColumn<int>("optimiser");
    QTest::addColumn<QVector<double>>("fractions");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("remaining");

    QTest::newRow("match by coordinates, 4") << int(Optimiser::MatchByCoordinates)
                                             << QVector<double>() << 4 << 1.0;
    QTest::newRow("match by coordinates, 6") << int(Optimiser::MatchByCoordinates)
                                             << QVector<double>() << 6 << 1.0;
    QTest::newRow("match by curve, 4") << int(Optimiser::MatchByCurve) << QVector<double>() << 4
                                       << 1.0;
    QTest::newRow("match by curve, 6") << int(Optimiser::MatchByCurve) << QVector<double>() << 6
                                       << 1.0;
    QTest::newRow("coordinate correction, 3 of 5")
        << int(Optimiser::CorrectByCoordinates) << QVector<double>{0.5, 0.1, 0.2, 0.15, 0.05} << 3
        << 0.8;
    QTest::newRow("curve correction, 4 of 5")
        << int(Optimiser::CorrectByCurve) << QVector<double>{0.4, 0.1, 0.2, 0.25, 0.05} << 4
        << 0.95;
}

void TestRecipePrediction::oneIterationIsOneStep()
{
    QFETCH(int, optimiser);
    QFETCH(QVector<double>, fractions);
    QFETCH(int, count);
    QFETCH(double, remaining);
    const Optimiser kind = Optimiser(optimiser);
    const bool byCurve = kind == Optimiser::MatchByCurve || kind == Optimiser::CorrectByCurve;
    const bool correction = !fractions.isEmpty();
    const int size = correction ? fractions.size() : count;
    // The expected step has to be worked out from where the match begins, so its start values are
    // filled in here; those given to data below are overwritten by the match.
    if (!correction)
        fractions = startFractions(byCurve, size);
    const tx::sample standard = predictedColour(knownFractions);
    const kq::ModelSnapshot model = snapshotWith(standard, 1, 0.0);
    tx::RecipeWorkspace workspace;

    RecipeData data(size);
    data.setFractions(fractions);
    tx::RecipeCorrection settings = plainCorrection(count, remaining);
    // The batch factor is on for corrections only. A match predicts without it, and the expected
    // values below follow the same rule through the flag correction.
    settings.applyFactor = correction;
    const Outcome result = run(kind, data, model, workspace, settings);

    RecipeData expected(size);
    expected.setFractions(fractions);
    tx::Recipe recipe = expected.recipe();
    tx::predictReflectance(recipe.colorants, recipe.mixture, size, expected.factor, correction,
                           recipe.coefficients);
    // With count colorants varied there are count - 1 unknowns, since colorant 0 takes the rest.
    // slopes holds one row per unknown, and its transpose, design, one row per band.
    const int m = count - 1;
    std::vector<double> slopes(m * tx::bandCount), design(tx::bandCount * m);
    tx::reflectanceSlopes(recipe, count, correction, slopes.data());
    tx::transposeMatrix(slopes.data(), design.data(), m, tx::bandCount);
    std::vector<double> normal(m * m), inverse(m * m), step(m), rightHandSide(m);
    if (byCurve) {
        std::vector<double> residual(tx::bandCount), pseudoInverse(m * tx::bandCount);
        // The standard is stored in percent and the prediction as a fraction of 1, hence the 0.01.
        for (int b = 0; b < tx::bandCount; ++b)
            residual[b] = standard.reflectance[b] * 0.01 - expected.mixture[0].reflectance[b];
        // slopes times its transpose is D^T D, of size m by m. The inverse times D^T gives the
        // pseudo-inverse, and this times the residual the step.
        tx::multiplyMatrices(slopes.data(), design.data(), normal.data(), m, tx::bandCount, m);
        // A return value of 1 means that the matrix could be inverted; without this check a failed
        // inversion would only show as wrong fractions further down.
        QCOMPARE(tx::invertMatrix(normal.data(), inverse.data(), m), 1);
        tx::multiplyMatrices(inverse.data(), slopes.data(), pseudoInverse.data(), m, m,
                             tx::bandCount);
        tx::multiplyMatrices(pseudoInverse.data(), residual.data(), step.data(), m,
                             tx::bandCount, 1);
    } else {
        tx::sample predicted;
        for (int b = 0; b < tx::bandCount; ++b)
            predicted.reflectance[b] = expected.mixture[0].reflectance[b] * 100.0;
        const Tables &t = tables();
        computeXYZ(&predicted, &t.w1, &t.w2, &t.w3);
        // The order of these nine is the order of the Newton rows, and weights below must list the
        // tables in the same one, as row i of both is used together.
        const double differences[9] = {
            predicted.X1 - standard.X1, predicted.Y1 - standard.Y1, predicted.Z1 - standard.Z1,
            predicted.X2 - standard.X2, predicted.Y2 - standard.Y2, predicted.Z2 - standard.Z2,
            predicted.X3 - standard.X3, predicted.Y3 - standard.Y3, predicted.Z3 - standard.Z3};
        const double *weights[9] = {t.w1.xs, t.w1.ys, t.w1.zs, t.w2.xs, t.w2.ys,
                                    t.w2.zs, t.w3.xs, t.w3.ys, t.w3.zs};
        std::vector<double> weightRows(m * tx::bandCount);
        for (int i = 0; i < m; ++i) {
            // A row of weights times the slopes is the change of one tristimulus value with each
            // fraction. Only the first m rows are used, so six colorants take X1, Y1, Z1, X2 and
            // Y2.
            std::copy(weights[i], weights[i] + tx::bandCount,
                      weightRows.begin() + i * tx::bandCount);
            // Negated because the step has to cancel the difference: a prediction whose X1 is 3
            // too high needs a change of -3.
            rightHandSide[i] = -differences[i];
        }
        tx::multiplyMatrices(weightRows.data(), design.data(), normal.data(), m, tx::bandCount, m);
        QCOMPARE(tx::invertMatrix(normal.data(), inverse.data(), m), 1);
        tx::multiplyMatrices(inverse.data(), rightHandSide.data(), step.data(), m, m, 1);
    }
    tx::updateConcentrations(expected.mixture.data(), step.data(), count, remaining);

    // The tolerance is wide because the optimiser may order its arithmetic differently, and
    // solving the system magnifies the rounding.
    for (int k = 0; k < size; ++k)
        QVERIFY2(isNear(result.fractions[k], expected.mixture[k].cc, 1e-9, 1e-15),
                 qPrintable(QString("%1: %2 against %3").arg(k)
                                .arg(result.fractions[k], 0, 'g', 17)
                                .arg(expected.mixture[k].cc, 0, 'g', 17)));
}

// A run of several iterations is the first step followed by steps from its result: the
// same as a correction of all colorants started where the one-step run ended. One step
// leaves fractions that sum to one, and a prediction of them in out.
void TestRecipePrediction::iterationsContinueFromTheStep_data()
{
    QTest::addColumn<bool>("byCurve");
    QTest::addColumn<int>("size");
    QTest::newRow("coordinates, 4") << false << 4;
    QTest::newRow("curve, 4") << true << 4;
    QTest::newRow("curve, 6") << true << 6;
}

void TestRecipePrediction::iterationsContinueFromTheStep()
{
    QFETCH(bool, byCurve);
    QFETCH(int, size);
    const tx::sample standard = predictedColour(knownFractions);
    tx::RecipeWorkspace workspace;
    const Optimiser match = byCurve ? Optimiser::MatchByCurve : Optimiser::MatchByCoordinates;
    const Optimiser correct = byCurve ? Optimiser::CorrectByCurve : Optimiser::CorrectByCoordinates;

    // This object is used again below: the first run leaves its fractions in it, and the
    // corrections go on from them.
    RecipeData once(size);
    const Outcome first = run(match, once, snapshotWith(standard, 1, 0.0), workspace);
    double sum = 0.0;
    for (double fraction : first.fractions)
        sum += fraction;
    TX_COMPARE_NEAR(sum, 1.0, 1e-14);
    // Guards the test itself: if the step had changed nothing, comparing one run with several
    // would prove little.
    QVERIFY(first.fractions != startFractions(byCurve, size));
    // out must hold the prediction of the fractions after the step and not of those from which the
    // step was computed, so they are predicted anew and compared band by band.
    RecipeData check(size);
    check.setFractions(first.fractions);
    tx::predictReflectance(check.colorants.constData(), check.mixture.data(), size, check.factor,
                           false, saunderson.constData());
    for (int b = 0; b < tx::bandCount; ++b)
        QCOMPARE(first.out.reflectance[b], check.mixture[0].reflectance[b] * 100.0);
    QVERIFY(std::isfinite(first.dE));
    QCOMPARE(first.dE, first.out.res1[6]);
    QCOMPARE(first.meta, first.out.meta);

    RecipeData twice(size);
    // Three iterations at once, against one match followed by two corrections of one iteration
    // each. A target of 0.0 makes sure that none of the runs ends early.
    const Outcome second = run(match, twice, snapshotWith(standard, 3, 0.0), workspace);
    Outcome stepwise = first;
    const kq::ModelSnapshot oneStep = snapshotWith(standard, 1, 0.0);
    for (int step = 0; step < 2; ++step) {
        const tx::sample out = stepwise.out;
        // Varying all colorants with a remaining of 1.0 makes the correction do what a further
        // iteration of the match does. It reads its start from once and leaves its result there
        // for the next round.
        stepwise = run(correct, once, oneStep, workspace, plainCorrection(size, 1.0));
        // Each step must still move the record; a search that had already settled would make the
        // comparison below empty.
        QVERIFY(std::memcmp(&stepwise.out, &out, sizeof out) != 0);
    }
    QVERIFY(second == stepwise);
}

// Only a dE below MatchColor/dE ends the run early; one equal to it does not.
void TestRecipePrediction::stopsOnlyBelowTheTarget()
{
    const tx::sample standard = predictedColour(knownFractions);
    tx::RecipeWorkspace workspace;
    RecipeData data(4);
    // data is used for all the runs of this test, which is possible because a match sets its start
    // fractions anew each time.
    const Outcome one = run(Optimiser::MatchByCurve, data, snapshotWith(standard, 1, 0.0),
                            workspace);
    const Outcome two = run(Optimiser::MatchByCurve, data, snapshotWith(standard, 2, 0.0),
                            workspace);
    // Without a difference between one and two iterations the checks below could not tell where a
    // run ended.
    QVERIFY(!(one == two));

    // The target is exactly the dE after the first iteration. It is not below the target, so the
    // second iteration still takes place.
    const Outcome equal = run(Optimiser::MatchByCurve, data, snapshotWith(standard, 2, one.dE),
                              workspace);
    QVERIFY(equal == two);
    // The next double above that dE, the smallest target for which the first iteration is good
    // enough: the run then ends after one.
    const double above = std::nextafter(one.dE, 1e9);
    const Outcome below = run(Optimiser::MatchByCurve, data, snapshotWith(standard, 2, above),
                              workspace);
    QVERIFY(below == one);
}

// Three variable colorants within 0.8, two fixed ones at 0.15 and 0.05; the batch factor
// applies to the predictions of a correction.
void TestRecipePrediction::correctionKeepsTheFixedColorants()
{
    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 1, 0.2);
    tx::RecipeWorkspace workspace;
    // Both corrections are held to the same rules. With a single iteration the target of 0.2
    // cannot shorten the run.
    for (Optimiser optimiser : {Optimiser::CorrectByCoordinates, Optimiser::CorrectByCurve}) {
        RecipeData data(5);
        data.setFractions({0.5, 0.1, 0.2, 0.15, 0.05});
        tx::RecipeCorrection correction = plainCorrection(3, 0.8);
        correction.applyFactor = true;
        const Outcome result = run(optimiser, data, model, workspace, correction);

        // The fixed colorants are compared without a tolerance of the test's own: they may take no
        // part in the scaling to 0.8.
        QCOMPARE(result.fractions[3], 0.15);
        QCOMPARE(result.fractions[4], 0.05);
        TX_COMPARE_NEAR(result.fractions[0] + result.fractions[1] + result.fractions[2], 0.8,
                        1e-14);
        // The variable colorants must have moved, otherwise keeping the sum and the fixed ones
        // would prove nothing.
        QVERIFY(result.fractions[1] != 0.1 && result.fractions[2] != 0.2);
        for (int k = 0; k < 5; ++k)
            TX_COMPARE_NEAR(result.amounts[k], 100.0 * result.fractions[k], 1e-13);

        // Predicting the result with the factor on must give the reflectances in out; with it off
        // they would differ, as the factor is 1 only at band 10.
        RecipeData check(5);
        check.setFractions(result.fractions);
        tx::predictReflectance(check.colorants.constData(), check.mixture.data(), 5,
                               check.factor, true, saunderson.constData());
        for (int b = 0; b < tx::bandCount; ++b)
            QCOMPARE(result.out.reflectance[b], check.mixture[0].reflectance[b] * 100.0);
    }
}

// The Newton rows are dX1, dY1, dZ1, dX2, ... and only the first (colorants - 1) of them
// take part: standards that differ only in a later tristimulus value give the same step.
void TestRecipePrediction::coordinateRowsInUse_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("sameStep");

    // Three colorants use two rows, X1 and Y1, so a change at index 2 or 6 goes unnoticed. Five
    // use four rows, up to X2 at index 3, and Y2 at index 4 is the first left out.
    QTest::newRow("3 colorants, Z1") << 3 << 2 << true;
    QTest::newRow("3 colorants, X3") << 3 << 6 << true;
    QTest::newRow("3 colorants, Y1") << 3 << 1 << false;
    QTest::newRow("5 colorants, Y2") << 5 << 4 << true;
    QTest::newRow("5 colorants, X2") << 5 << 3 << false;
    QTest::newRow("5 colorants, Z1") << 5 << 2 << false;
}

void TestRecipePrediction::coordinateRowsInUse()
{
    QFETCH(int, size);
    QFETCH(int, changed);
    QFETCH(bool, sameStep);

    tx::sample standard = predictedColour(knownFractions);
    tx::sample other = standard;
    // Only one stored tristimulus value is moved and the spectrum stays the same, so any change in
    // the step comes from the row of that value. changed is an index into this list, which is in
    // the order of the Newton rows.
    double *values[9] = {&other.X1, &other.Y1, &other.Z1, &other.X2, &other.Y2,
                         &other.Z2, &other.X3, &other.Y3, &other.Z3};
    *values[changed] += 2.0;
    tx::RecipeWorkspace workspace;
    RecipeData data(size);
    const Outcome first = run(Optimiser::MatchByCoordinates, data, snapshotWith(standard, 1, 0.0),
                              workspace);
    const Outcome second = run(Optimiser::MatchByCoordinates, data, snapshotWith(other, 1, 0.0),
                               workspace);
    // The rows with false matter as much: they show that a shift of 2.0 in a row that is in use
    // does change the fractions.
    QCOMPARE(first.fractions == second.fractions, sameStep);
}

// The curve and the reference of a correction are the correction target's when expert
// correction is on, else the standard's; with the target, the compared record gets its
// differences to the target.
void TestRecipePrediction::expertCorrectionAimsAtTheTarget_data()
{
    QTest::addColumn<bool>("byCurve");
    QTest::newRow("curve") << true;
    QTest::newRow("coordinates") << false;
}

void TestRecipePrediction::expertCorrectionAimsAtTheTarget()
{
    QFETCH(bool, byCurve);
    const Optimiser optimiser = byCurve ? Optimiser::CorrectByCurve
                                        : Optimiser::CorrectByCoordinates;
    const tx::sample standard = predictedColour(knownFractions);
    tx::sample target = predictedColour({0.4, 0.1, 0.3, 0.2});
    tx::RecipeWorkspace workspace;
    const QVector<double> start = {0.5, 0.1, 0.2, 0.2};

    RecipeData expert(4);
    expert.setFractions(start);
    tx::RecipeCorrection correction = plainCorrection(4, 1.0);
    // The compared record starts as the colour of the uncorrected recipe. The call writes its
    // differences from the target into it, so it is not const and neither is the target.
    tx::sample compared = predictedColour(start);
    correction.target = &target;
    correction.compared = &compared;
    const Outcome aimed = run(optimiser, expert, snapshotWith(standard, 1, 0.0), workspace,
                              correction);

    RecipeData plain(4);
    plain.setFractions(start);
    // With the target in the place of the standard and no expert settings the step must be the
    // same, which shows that the aim alone was exchanged.
    const Outcome atTarget = run(optimiser, plain, snapshotWith(target, 1, 0.0), workspace,
                                 plainCorrection(4, 1.0));
    QCOMPARE(aimed.fractions, atTarget.fractions);
    // The run before left its corrected fractions in plain, so the start has to be set again.
    plain.setFractions(start);
    const Outcome atStandard = run(optimiser, plain, snapshotWith(standard, 1, 0.0), workspace,
                                   plainCorrection(4, 1.0));
    // If the standard and the target led to the same step, the equality above would not show which
    // one was used.
    QVERIFY(aimed.fractions != atStandard.fractions);

    // out is compared with the standard, the compared record with the target.
    QCOMPARE(aimed.dE, aimed.out.res1[6]);
    // The expected differences are computed on new copies, because computeDifferences can write to
    // both records through its pointers.
    tx::sample expected = predictedColour(start);
    tx::sample targetCopy = target;
    const Tables &t = tables();
    computeDifferences(&expected, &targetCopy, &t.w1, &t.w2, &t.w3, 1, 1, 1, 1, 1, 1, CieLab,
                       DiffDefault);
    QCOMPARE(compared.res1[6], expected.res1[6]);
    // The recipe is a good way from the target, so the equality above is not one of two values
    // near zero.
    QVERIFY(compared.res1[6] > 0.5);
}

// The curve correction writes one trace line per element of its design matrix; the match
// by curve writes none.
void TestRecipePrediction::curveCorrectionTracesItsDesign()
{
    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 2, 0.0);
    tx::RecipeWorkspace workspace;
    RecipeData data(4);
    data.setFractions({0.4, 0.2, 0.3, 0.1});
    // Drops what earlier calls may have traced, so that the next takeTrace returns the lines of
    // the correction alone.
    takeTrace();
    // Three varied colorants make a design matrix of two columns. With two iterations that is four
    // lines per band, and the target of 0.0 makes both iterations run.
    run(Optimiser::CorrectByCurve, data, model, workspace, plainCorrection(3, 0.9));
    const QStringList correctionLines = takeTrace();
    run(Optimiser::MatchByCurve, data, model, workspace);
    const QStringList matchLines = takeTrace();

    // The order counts as well: iterations outermost, then bands, then columns. nb_inc is the
    // number of varied colorants and not that of the columns.
    QStringList expected;
    for (int iteration = 0; iteration < 2; ++iteration)
        for (int b = 0; b < tx::bandCount; ++b)
            for (int column = 0; column < 2; ++column)
                expected << QStringLiteral("index:%1 ,i:%2,nb_inc:3\r\n").arg(b).arg(column);
    QCOMPARE(correctionLines, expected);
    QVERIFY(matchLines.isEmpty());
}

// With the same illuminant in all three slots the rows dX2 and dX1 coincide: five colorants
// by coordinates meet a singular matrix. The fractions stay, the prediction and evaluation
// still happen and the run ends.
void TestRecipePrediction::singularSystemKeepsTheFractions()
{
    kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 5, 0.0);
    // Five colorants use the rows X1, Y1, Z1 and X2. With one table in all slots the first and the
    // last of these are the same row.
    model.illuminant2 = model.illuminant1;
    model.illuminant3 = model.illuminant1;
    // The standard was evaluated with illuminant A in the second slot. Setting X2 to X1 makes the
    // last equation agree with the first, as it would for a standard measured under this model.
    model.standard[0].sample().X2 = model.standard[0].sample().X1;
    tx::RecipeWorkspace workspace;
    RecipeData data(5);
    const Outcome result = run(Optimiser::MatchByCoordinates, data, model, workspace);

    const QVector<double> start = startFractions(false, 5);
    // The fractions stay exactly at the start values of the match, as no step could be taken;
    // updateConcentrations with some default step would already disturb them.
    QCOMPARE(result.fractions, start);
    RecipeData check(5);
    check.setFractions(start);
    tx::predictReflectance(check.colorants.constData(), check.mixture.data(), 5, check.factor,
                           false, saunderson.constData());
    for (int b = 0; b < tx::bandCount; ++b)
        QCOMPARE(result.out.reflectance[b], check.mixture[0].reflectance[b] * 100.0);
    // The dE is well above zero because the start is almost pure colorant 0, far from the
    // standard.
    QVERIFY(std::isfinite(result.dE) && result.dE > 1.0);
    QCOMPARE(result.dE, result.out.res1[6]);
}

// A negative fitted K gives K/S below zero and a root of a negative number: the recipe gets
// a non-finite dE, which sorts after every finite one. An internal reflectance of exactly 1
// (no absorption) makes the derivatives infinite; nothing breaks.
void TestRecipePrediction::nonFiniteValuesGiveNonFiniteDE()
{
    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 3, 0.0);
    tx::RecipeWorkspace workspace;
    for (Optimiser optimiser : {Optimiser::MatchByCoordinates, Optimiser::MatchByCurve}) {
        // K/S = -0.3 in every colorant and so in every mixture: (K/S)^2 + 2 K/S < 0.
        RecipeData negative(4);
        // (K/S)^2 + 2 K/S = 0.09 - 0.6 = -0.51. As the ratio is the same in each colorant it does
        // not depend on the fractions, so no step of the optimiser can lead out of it.
        for (tx::colorant &colorant : negative.colorants)
            for (int b = 0; b < tx::bandCount; ++b)
                colorant.coefK[b] = -0.3 * colorant.coefS[b];
        const Outcome broken = run(optimiser, negative, model, workspace);
        QVERIFY(!std::isfinite(broken.dE));

        RecipeData clear(4);
        // With K at zero, K/S is 0 and the internal reflectance 1 + 0 - sqrt(0) = 1. The
        // derivative of that root grows without bound there, which is what the slopes run into.
        for (tx::colorant &colorant : clear.colorants)
            std::fill(colorant.coefK, colorant.coefK + tx::bandCount, 0.0);
        const Outcome white = run(optimiser, clear, model, workspace);
        for (double amount : white.amounts)
            QVERIFY(!std::isinf(amount));

        // The recipe with the non-finite dE is put first, so the sort has to move it behind the
        // one with 1.5.
        QVector<kq::FormulaEx> formulas = {kq::FormulaEx({}, {}, broken.dE, {}, 0, false),
                                           kq::FormulaEx({}, {}, 1.5, {}, 0, false)};
        std::sort(formulas.begin(), formulas.end(), kq::formulaLessThan);
        QCOMPARE(formulas[0].dE(), 1.5);
    }
}

// One snapshot, eight threads at once, each with a workspace and recipes of its own: the
// results are those of the same calls made one after another.
void TestRecipePrediction::threadsAgreeWithSerialCalls()
{
    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 3, 0.05);
    struct Call
    {
        Optimiser optimiser;
        int size;
    };
    // Different sizes and optimisers take turns on one workspace, so a call follows one that used
    // more or fewer colorants.
    const std::vector<Call> calls = {
        {Optimiser::MatchByCoordinates, 4}, {Optimiser::MatchByCoordinates, 6},
        {Optimiser::MatchByCurve, 4},       {Optimiser::MatchByCurve, 5},
        {Optimiser::MatchByCurve, 6},       {Optimiser::CorrectByCoordinates, 5},
        {Optimiser::CorrectByCurve, 6}};
    // The workspace is a local of each thread; what the threads share is the snapshot, which they
    // only read. Each makes its 140 calls in the same order, so entry i of one list belongs to
    // entry i of another.
    auto runAll = [&](std::vector<Outcome> &results) {
        tx::RecipeWorkspace workspace;
        for (int round = 0; round < 20; ++round) {
            for (const Call &call : calls) {
                RecipeData data(call.size);
                for (int k = 0; k < call.size; ++k)
                    data.mixture[k].cc = 1.0 / call.size;
                // The correction arguments matter to the two correct calls only. The fixed
                // colorant keeps 1 / size beside the 0.9 of the others; the sum need not be 1,
                // since only equal results are asked for.
                results.push_back(run(call.optimiser, data, model, workspace,
                                      plainCorrection(call.size - 1, 0.9)));
            }
        }
    };
    std::vector<Outcome> serial;
    runAll(serial);
    // All eight lists exist before a thread starts. Adding to the outer vector later could move
    // them while a thread still writes to its own.
    std::vector<std::vector<Outcome>> parallel(8);
    std::vector<std::thread> threads;
    for (std::vector<Outcome> &results : parallel)
        threads.emplace_back(runAll, std::ref(results));
    // All threads are joined before the first check: a failing QVERIFY returns at once, and
    // destroying a thread that was not joined ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::vector<Outcome> &results : parallel) {
        QCOMPARE(results.size(), serial.size());
        for (size_t i = 0; i < serial.size(); ++i)
            QVERIFY(results[i] == serial[i]);
    }
}

// values[i] of a wider kernel set against expected[i] of the default one.
void compareWithin(const double *values, const double *expected, int count, double tolerance)
{
    for (int i = 0; i < count; ++i)
        TX_COMPARE_NEAR(values[i], expected[i], tolerance);
}

// Every loop of every kernel set the processor runs against the default set's, on the same
// inputs: within 1e-12 relative (absolute below 1). A singular system is singular in each.
void TestRecipePrediction::kernelSetsAgreeWithTheDefault()
{
    constexpr double tolerance = 1e-12;
    const std::vector<const tx::MixtureKernels *> sets = tx::supportedMixtureKernels();
    // The default set comes first in the list and the widest last, an order on which main relies
    // too.
    QCOMPARE(QByteArray(sets.front()->name), QByteArray("default"));
    const tx::MixtureKernels &exact = *sets.front();
    constexpr int size = 6;
    constexpr int m = size - 1;
    RecipeData data(size);
    data.setFractions({0.4, 0.1, 0.2, 0.15, 0.1, 0.05});
    // The kernels take pointers to the colorants, so that a search can pick any of a larger set.
    // They point into data.colorants, which must not be resized or reassigned from here on.
    std::vector<const tx::colorant *> picked;
    for (const tx::colorant &colorant : data.colorants)
        picked.push_back(&colorant);
    tx::FitDegrees degrees;
    // The kernels are given the fit degrees and do not work them out, so the classification has to
    // come before the first call of any of them.
    tx::classify(data.colorants.constData(), size, degrees);
    const Tables &t = tables();
    const tx::illuminant *three[3] = {&t.w1, &t.w2, &t.w3};
    const double *weights[9] = {t.w1.xs, t.w1.ys, t.w1.zs, t.w2.xs, t.w2.ys, t.w2.zs,
                                t.w3.xs, t.w3.ys, t.w3.zs};

    // The default set's values, and its prediction as the input of the later loops.
    QVector<tx::letdown> mixture = data.mixture;
    double ratio[tx::bandCount], slopes[m * tx::bandCount], normal[m * m], rightHandSide[m];
    exact.predict(picked.data(), mixture.data(), size, data.factor, true, saunderson.constData(),
                  degrees, ratio);
    // Element 0 is copied out as the reference for the comparisons, while mixture itself goes on
    // as the input of the slopes.
    const tx::letdown predicted = mixture[0];
    exact.slopes(data.colorants[0], degrees.K[0], degrees.S[0], mixture.data(), size,
                 data.factor.factor, saunderson.constData(), ratio, slopes);
    double residual[tx::bandCount], percent[tx::bandCount];
    // The residual is against a flat aim of 0.3, in fractions of 1. The tristimulus loops take
    // percent, hence a second array.
    for (int b = 0; b < tx::bandCount; ++b) {
        residual[b] = 0.3 - predicted.reflectance[b];
        percent[b] = 100.0 * predicted.reflectance[b];
    }
    exact.curveNormalEquations(slopes, residual, m, normal, rightHandSide);
    // Three tristimulus values for each table: nine for all three and six for the two that
    // tristimulusUnder is asked for. work is room for solve, as normal is needed again by the
    // other sets.
    double jacobian[m * m], sums[9], firstTwo[6], step[m], work[m * m];
    exact.coordinateJacobian(weights, slopes, m, jacobian);
    exact.tristimulus(percent, three, sums);
    exact.tristimulusUnder(percent, three, 2, firstTwo);
    QVERIFY(exact.solve(normal, rightHandSide, step, m, work));
    // Ratios about the threshold, where f changes from the straight line to the cube root.
    const double values[6] = {0.0, 0.5, 0.008856, 0.0088561, 95.0, 150.0};
    // Value over white gives 0, 0.005, 0.008856, 0.0088561, 0.95 and about 1.38, so there are
    // inputs on the straight line, close to the change on either side of it and beyond the white.
    const double whites[6] = {95.047, 100.0, 1.0, 1.0, 100.0, 108.883};
    double ratios[6], lab[6];
    exact.labFunctions(values, whites, 6, ratios, lab);

    double singular[m * m] = {};
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            singular[i * m + j] = j == 2 ? 0.0 : 1.0 + i * j;

    for (const tx::MixtureKernels *kernels : sets) {
        qInfo("%s", kernels->name); // names the set a failure comes from
        // A set has two prediction functions, and both must give the same mixture. Each starts
        // from its own copy of the input, since the prediction writes into the elements.
        for (auto predict : {kernels->predict, kernels->predictMixture}) {
            QVector<tx::letdown> own = data.mixture;
            double ownRatio[tx::bandCount];
            predict(picked.data(), own.data(), size, data.factor, true, saunderson.constData(),
                    degrees, ownRatio);
            compareWithin(own[0].K, predicted.K, tx::bandCount, tolerance);
            compareWithin(own[0].S, predicted.S, tx::bandCount, tolerance);
            compareWithin(own[0].rint, predicted.rint, tx::bandCount, tolerance);
            compareWithin(own[0].reflectance, predicted.reflectance, tx::bandCount, tolerance);
            compareWithin(ownRatio, ratio, tx::bandCount, tolerance);
        }
        double ownSlopes[m * tx::bandCount];
        // From here each loop gets the default set's results as input and not this set's own. A
        // deviation in one loop then shows in that loop only and does not add up over the
        // following ones.
        kernels->slopes(data.colorants[0], degrees.K[0], degrees.S[0], mixture.data(), size,
                        data.factor.factor, saunderson.constData(), ratio, ownSlopes);
        compareWithin(ownSlopes, slopes, m * tx::bandCount, tolerance);
        double ownNormal[m * m], ownRight[m], ownJacobian[m * m], ownSums[9], ownTwo[6];
        kernels->curveNormalEquations(slopes, residual, m, ownNormal, ownRight);
        compareWithin(ownNormal, normal, m * m, tolerance);
        compareWithin(ownRight, rightHandSide, m, tolerance);
        kernels->coordinateJacobian(weights, slopes, m, ownJacobian);
        compareWithin(ownJacobian, jacobian, m * m, tolerance);
        kernels->tristimulus(percent, three, ownSums);
        compareWithin(ownSums, sums, 9, tolerance);
        kernels->tristimulusUnder(percent, three, 2, ownTwo);
        compareWithin(ownTwo, firstTwo, 6, tolerance);
        double ownStep[m], ownWork[m * m];
        QVERIFY(kernels->solve(normal, rightHandSide, ownStep, m, ownWork));
        compareWithin(ownStep, step, m, tolerance);
        // The return value is the whole check; ownStep is not looked at after a refusal.
        QVERIFY(!kernels->solve(singular, rightHandSide, ownStep, m, ownWork));
        double ownRatios[6], ownLab[6];
        kernels->labFunctions(values, whites, 6, ownRatios, ownLab);
        compareWithin(ownRatios, ratios, 6, tolerance);
        compareWithin(ownLab, lab, 6, tolerance);
    }
}

// The prediction, the evaluation and all four optimisers on every kernel set agree with the
// default set's within 1e-9 relative (absolute below 1): a step magnifies the kernels'
// rounding by the condition of its system.
void TestRecipePrediction::optimisersAgreeAcrossKernelSets()
{
    constexpr double tolerance = 1e-9;
    const std::vector<const tx::MixtureKernels *> sets = tx::supportedMixtureKernels();
    const QVector<double> correction = {0.4, 0.1, 0.2, 0.15, 0.1, 0.05};
    // Runs the optimisers in a fixed order for both sizes, eight outcomes in all, so results of
    // different sets can be compared by index. The last colorant stays fixed and the others share
    // 0.9.
    auto runAll = [&](const kq::ModelSnapshot &model) {
        std::vector<Outcome> results;
        tx::RecipeWorkspace workspace;
        for (int size : {4, 6}) {
            for (Optimiser optimiser : {Optimiser::MatchByCoordinates, Optimiser::MatchByCurve,
                                        Optimiser::CorrectByCoordinates,
                                        Optimiser::CorrectByCurve}) {
                RecipeData data(size);
                // Four colorants take the first four fractions. They only sum to 0.85, which does
                // no harm: a match replaces them, and a correction scales the varied ones to 0.9.
                data.setFractions(correction.mid(0, size));
                tx::RecipeCorrection settings = plainCorrection(size - 1, 0.9);
                settings.applyFactor = true;
                results.push_back(run(optimiser, data, model, workspace, settings));
            }
        }
        return results;
    };
    // Must come before the standard is predicted: the standard, the model and the expected
    // outcomes all stem from the default set, whichever set this run of the class is using.
    tx::setMixtureKernels(*sets.front());
    const tx::sample colour = predictedColour(knownFractions);
    const kq::ModelSnapshot model = snapshotWith(colour, 3, 0.0);
    const std::vector<Outcome> expected = runAll(model);
    for (const tx::MixtureKernels *kernels : sets) {
        // Changes the set for the whole program. cleanup puts the set under test back, also when a
        // check below ends the test early.
        tx::setMixtureKernels(*kernels);
        qInfo("%s", kernels->name);
        const std::vector<Outcome> results = runAll(model);
        for (size_t i = 0; i < expected.size(); ++i) {
            const Outcome &result = results[i], &wanted = expected[i];
            TX_COMPARE_NEAR(result.dE, wanted.dE, tolerance);
            TX_COMPARE_NEAR(result.meta, wanted.meta, tolerance);
            QCOMPARE(result.amounts.size(), wanted.amounts.size());
            compareWithin(result.amounts.constData(), wanted.amounts.constData(), wanted.amounts.size(), tolerance);
            compareWithin(result.fractions.constData(), wanted.fractions.constData(), wanted.fractions.size(), tolerance);
            compareWithin(result.out.reflectance, wanted.out.reflectance, tx::bandCount, tolerance);
            compareWithin(result.out.res1, wanted.out.res1, 8, tolerance);
            compareWithin(result.out.res2, wanted.out.res2, 8, tolerance);
            compareWithin(result.out.res3, wanted.out.res3, 8, tolerance);
            // The display colour must match exactly: it is rounded, so small deviations of the
            // kernels disappear in it.
            QCOMPARE(result.out.rgb1, wanted.out.rgb1);
        }
        // The prediction and its evaluation on their own are held to 1e-12, because no system is
        // solved in them that could magnify the rounding.
        const tx::sample again = predictedColour(knownFractions);
        compareWithin(again.reflectance, colour.reflectance, tx::bandCount, 1e-12);
        const double tristimulus[9] = {again.X1, again.Y1, again.Z1, again.X2, again.Y2,
                                       again.Z2, again.X3, again.Y3, again.Z3};
        const double wanted[9] = {colour.X1, colour.Y1, colour.Z1, colour.X2, colour.Y2,
                                  colour.Z2, colour.X3, colour.Y3, colour.Z3};
        compareWithin(tristimulus, wanted, 9, 1e-12);
    }
}

// The search's steps on picked colorants against the calls on a recipe with a new record:
// the same dE from the step, and from the finish the same record, meta, amounts and
// fractions, whether dE came alone (CIELAB, all tables, a standard, a step) or the colour
// came with every step. The workspace has just served a step that was never finished.
void TestRecipePrediction::pickedColorantsGiveTheSameRecords_data()
{
    QTest::addColumn<bool>("byCurve");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<bool>("thirdTable");

    QTest::newRow("CIELAB by coordinates, one step") << false << 4 << int(CieLab) << 1 << true << true;
    QTest::newRow("CIELAB by coordinates, six colorants") << false << 6 << int(CieLab) << 2 << true << true;
    QTest::newRow("CIELAB by curve, three steps") << true << 5 << int(CieLab) << 3 << true << true;
    // Without an iteration the dE of the step and the record of the finish come from the start
    // values alone.
    QTest::newRow("CIELAB, no step") << false << 4 << int(CieLab) << 0 << true << true;
    QTest::newRow("LabCh") << false << 4 << int(CieLabCh) << 1 << true << true;
    QTest::newRow("Hunter Lab by curve") << true << 4 << int(HunterLab) << 2 << true << true;
    QTest::newRow("XYZ by coordinates") << false << 5 << int(CieXyz) << 2 << true << true;
    QTest::newRow("third table out of use") << false << 4 << int(CieLab) << 2 << true << false;
    QTest::newRow("no standard") << true << 4 << int(CieLab) << 1 << false << true;
    // More than maximumRecipeColorants: both ways refuse the recipe, and even then the outcomes
    // must agree, including the infinite dE and the NaN meta.
    QTest::newRow("eleven colorants") << true << 11 << int(CieLab) << 1 << true << true;
}

void TestRecipePrediction::pickedColorantsGiveTheSameRecords()
{
    const DefaultKernelSet exactKernels; // bit for bit: the wider sets round otherwise
    QFETCH(bool, byCurve);
    QFETCH(int, size);
    QFETCH(int, system);
    QFETCH(int, iterations);
    QFETCH(bool, standard);
    QFETCH(bool, thirdTable);

    kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), iterations, 0.0);
    model.cieSystem = system;
    // flag_use switches a table off without removing it, so the snapshot still carries its values.
    model.illuminant3.flag_use = thirdTable ? 1 : 0;
    if (!standard)
        model.standard.clear();
    if (size > tx::maximumRecipeColorants) {
        // One warning for the match and one for each of the two steps. An announced message that
        // does not arrive fails the test, so the count must be right; none is expected from the
        // finish.
        for (int call = 0; call < 3; ++call)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
                "recipe of %1 colorants, %1 varied: not served").arg(size)));
    }
    tx::RecipeWorkspace workspace;

    // The expected outcome comes from the ordinary match, which predicts, steps and evaluates in
    // one call on a record with its spectrum flag set.
    RecipeData expectedData(size);
    Outcome expected;
    expected.out.flag_spec = 1;
    expected.amounts.resize(size);
    const tx::Recipe recipe = expectedData.recipe();
    if (byCurve)
        tx::matchByCurve(expected.out, expected.dE, expected.meta, expected.amounts.data(), recipe, model, workspace);
    else
        tx::matchByCoordinates(expected.out, expected.dE, expected.meta, expected.amounts.data(), recipe, model,
                               workspace);
    expected.fractions = expectedData.fractions();

    RecipeData data(size);
    std::vector<const tx::colorant *> picked;
    tx::FitDegrees degrees;
    for (const tx::colorant &colorant : data.colorants)
        picked.push_back(&colorant);
    // The classification stops at maximumRecipeColorants. The row with eleven colorants is
    // refused, so the degrees of the last one are not needed.
    tx::classify(data.colorants.constData(), std::min(size, tx::maximumRecipeColorants), degrees);
    // Everything in it is a pointer or a count: picked, degrees and the mixture must stay in place
    // until the finish is done.
    const tx::PickedRecipe pickedRecipe{picked.data(), &degrees, data.mixture.data(), size, &data.factor,
                                        saunderson.constData()};
    // A step returns the dE and fills in the amounts, but hands over no record. A search can drop
    // a poor recipe at this point and save the work of finishing it.
    auto step = [&](Outcome &outcome) {
        outcome.amounts.resize(size);
        outcome.dE = byCurve ? tx::searchStepByCurve(outcome.amounts.data(), pickedRecipe, model, workspace)
                             : tx::searchStepByCoordinates(outcome.amounts.data(), pickedRecipe, model, workspace);
    };
    Outcome unfinished;
    step(unfinished);
    // The first step left its fractions and prediction in the elements. They are reset in place,
    // because pickedRecipe still points to them; what it left in the workspace is kept on purpose.
    for (tx::letdown &element : data.mixture)
        element = tx::letdown();
    Outcome result;
    step(result);
    QVERIFY(std::memcmp(&result.dE, &expected.dE, sizeof result.dE) == 0);
    result.out.reflectance[0] = 123.0; // the finish writes the record whole
    result.out.meta = 0.5;
    // The finish works with what the last step left in the workspace, so no other step may use
    // that workspace in between.
    tx::finishSearchStep(result.out, result.meta, pickedRecipe, model, workspace);
    result.fractions = data.fractions();
    // The flag of result.out was never set here, while the expected record had it set: equal bytes
    // mean that the finish writes the flag too.
    QVERIFY(result == expected);
}

// Recipes the optimisers cannot serve are refused with a warning and get an infinite dE and
// a NaN meta, so that they sort after every computed recipe.
void TestRecipePrediction::refusedRecipesSortLast_data()
{
    QTest::addColumn<int>("optimiser");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");

    QTest::newRow("11 colorants by coordinates") << int(Optimiser::MatchByCoordinates) << 11 << 11;
    QTest::newRow("11 colorants by curve") << int(Optimiser::MatchByCurve) << 11 << 11;
    QTest::newRow("no colorants") << int(Optimiser::MatchByCurve) << 0 << 0;
    QTest::newRow("correction of none") << int(Optimiser::CorrectByCoordinates) << 4 << 0;
    // The count may not exceed the size: the fifth varied colorant would lie behind the end of the
    // mixture.
    QTest::newRow("correction of more than there are") << int(Optimiser::CorrectByCurve) << 4
                                                       << 5;
    QTest::newRow("correction of 11") << int(Optimiser::CorrectByCurve) << 11 << 11;
}

void TestRecipePrediction::refusedRecipesSortLast()
{
    QFETCH(int, optimiser);
    QFETCH(int, size);
    QFETCH(int, count);

    const kq::ModelSnapshot model = snapshotWith(predictedColour(knownFractions), 1, 0.0);
    tx::RecipeWorkspace workspace;
    RecipeData data(size);
    // With no colorants the loop has no element, so 1.0 / size is not evaluated for a size of
    // zero.
    for (tx::letdown &element : data.mixture)
        element.cc = 1.0 / size;
    const QVector<double> fractions = data.fractions();
    // The match rows have a count equal to their size, as a match varies all its colorants. The
    // text must agree exactly, or the announced message counts as not received.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
        "recipe of %1 colorants, %2 varied: not served").arg(size).arg(count)));
    const Outcome refused = run(Optimiser(optimiser), data, model, workspace,
                                plainCorrection(count, 1.0));
    QVERIFY(std::isinf(refused.dE) && refused.dE > 0.0);
    QVERIFY(std::isnan(refused.meta));
    // A refusal leaves the fractions as the caller set them; the check for it comes before the
    // start values are written.
    QCOMPARE(refused.fractions, fractions);

    // 1e300 is a finite dE larger than any real one, and even that has to sort in front of the
    // refused recipe.
    QVector<kq::FormulaEx> formulas = {kq::FormulaEx({}, {}, refused.dE, {}, 0, false),
                                       kq::FormulaEx({}, {}, 1e300, {}, 0, false)};
    std::sort(formulas.begin(), formulas.end(), kq::formulaLessThan);
    QCOMPARE(formulas[0].dE(), 1e300);
}

// With a colour system and difference formula outside the table of differences, the
// evaluation after a step writes no differences: dE is the ΔE*ab of the residual step, that
// is of the prediction before the step against the aim, and slots 3..5 its ΔX, ΔY, ΔZ,
// under every illuminant. Expected values from computeXYZ and xyzToLab of that prediction.
void TestRecipePrediction::coordinateDifferencesOutsideTheTable_data()
{
    QTest::addColumn<int>("optimiser");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");

    QTest::newRow("match, LabCh with formula 3") << int(Optimiser::MatchByCoordinates)
                                                 << int(CieLabCh) << 3;
    QTest::newRow("match, XYZ with formula 2") << int(Optimiser::MatchByCoordinates)
                                               << int(CieXyz) << 2;
    QTest::newRow("correction, LabCh with formula 3") << int(Optimiser::CorrectByCoordinates)
                                                      << int(CieLabCh) << 3;
    QTest::newRow("correction, XYZ with formula 2") << int(Optimiser::CorrectByCoordinates)
                                                    << int(CieXyz) << 2;
}

void TestRecipePrediction::coordinateDifferencesOutsideTheTable()
{
    QFETCH(int, optimiser);
    QFETCH(int, system);
    QFETCH(int, formula);
    // A correction begins where the caller says, a match at its own start values. The prediction
    // before the step is needed below, so the start has to be known in both cases.
    const bool correction = Optimiser(optimiser) == Optimiser::CorrectByCoordinates;
    const QVector<double> start = correction ? QVector<double>{0.5, 0.1, 0.2, 0.2}
                                             : startFractions(false, 4);
    const tx::sample standard = predictedColour(knownFractions);
    kq::ModelSnapshot model = snapshotWith(standard, 1, 0.0);
    model.cieSystem = system;
    model.cieDiff = formula;

    tx::RecipeWorkspace workspace;
    RecipeData data(4);
    data.setFractions(start);
    const Outcome result = run(Optimiser(optimiser), data, model, workspace,
                               plainCorrection(4, 1.0));
    // The step did move the fractions, so the prediction before it and the one after it are
    // different colours and the checks below can tell them apart.
    QVERIFY(result.fractions != start);

    // Evaluated in CIELAB whatever the row says, which does not matter: only its X, Y, Z are used.
    const tx::sample before = predictedColour(start);
    const Tables &t = tables();
    const tx::illuminant *white[3] = {&t.w1, &t.w2, &t.w3};
    const double *results[3] = {result.out.res1, result.out.res2, result.out.res3};
    const double predicted[9] = {before.X1, before.Y1, before.Z1, before.X2, before.Y2,
                                 before.Z2, before.X3, before.Y3, before.Z3};
    const double aimed[9] = {standard.X1, standard.Y1, standard.Z1, standard.X2, standard.Y2,
                             standard.Z2, standard.X3, standard.Y3, standard.Z3};
    for (int k = 0; k < 3; ++k) {
        const double *p = predicted + 3 * k, *s = aimed + 3 * k;
        double L = 0, a = 0, b = 0, stdL = 0, stdA = 0, stdB = 0;
        xyzToLab(p[0], p[1], p[2], white[k]->Xn, white[k]->Yn, white[k]->Zn, L, a, b);
        xyzToLab(s[0], s[1], s[2], white[k]->Xn, white[k]->Yn, white[k]->Zn, stdL, stdA, stdB);
        // The plain distance in L, a, b, under the white of each table in turn, whatever colour
        // system the model is set to.
        const double dE = std::sqrt((L - stdL) * (L - stdL) + (a - stdA) * (a - stdA)
                                    + (b - stdB) * (b - stdB));
        // A dE near zero would let the comparison pass for a result that was never written.
        QVERIFY(dE > 0.1);
        // The sign is prediction minus aim.
        for (int i = 0; i < 3; ++i)
            QVERIFY(isNear(results[k][3 + i], p[i] - s[i], 1e-12, 1e-12));
        QVERIFY2(isNear(results[k][6], dE, 1e-9, 0.0),
                 qPrintable(QString("illuminant %1: %2 against %3").arg(k + 1)
                                .arg(results[k][6], 0, 'g', 17).arg(dE, 0, 'g', 17)));
    }
    QCOMPARE(result.dE, result.out.res1[6]);
}

// A standard mixed from known amounts of four of the colorants, a config.ini asking for a
// small dE and many iterations: the curve gives the amounts back, the tristimulus values a
// colour within 0.02.
void TestRecipePrediction::modelRecoversKnownAmounts()
{
    // The illuminants and the observer are those of tables(), under which the standard is
    // predicted. With others the model would compare it with tristimulus values of a different
    // kind.
    writeSetting("MatchColor/dE", 0.0001);
    writeSetting("MatchColor/iteration", 60);
    writeSetting("Illuminant/illuminant1", IlluminantD65);
    writeSetting("Illuminant/illuminant2", IlluminantA);
    writeSetting("Illuminant/illuminant3", IlluminantTL84);
    writeSetting("Observer/observer", 1);
    kq::QualityControlEx model;
    model.setStandarSample(kq::SampleEx("standard", predictedColour(knownFractions),
                                        kq::OriginMeasurement));

    RecipeData byCurve(4);
    tx::sample out;
    double dE = -1.0, meta = -1.0;
    QVector<double> amounts;
    model.matchByCurve(out, dE, meta, amounts, byCurve.colorants, byCurve.mixture,
                       byCurve.factor, saunderson);
    QCOMPARE(amounts.size(), 4);
    // No quantity is written to the settings, so the division by 100 counts on that being the
    // default.
    for (int k = 0; k < 4; ++k)
        QVERIFY2(std::fabs(amounts[k] / 100.0 - knownFractions[k]) < 1e-3,
                 qPrintable(QString::number(amounts[k])));
    // Below the target, so the run ended because it had arrived and not because its 60 iterations
    // were used up.
    QVERIFY(dE < 0.0001);
    QVERIFY(std::fabs(meta) < 1e-6);

    RecipeData byCoordinates(4);
    tx::sample coordinatesOut;
    // By coordinates the caller has to flag the record as having a spectrum; by curve the
    // optimiser does it, which is why out above needs no such line.
    coordinatesOut.flag_spec = 1;
    model.matchByCoordinates(coordinatesOut, dE, meta, amounts, byCoordinates.colorants,
                             byCoordinates.mixture, byCoordinates.factor, saunderson);
    // Four colorants leave three equations, X, Y and Z under the first illuminant. They fix the
    // colour there but not the spectrum, so the dE is checked and the amounts are not.
    QVERIFY2(dE < 0.02, qPrintable(QString::number(dE)));
    QCOMPARE(dE, coordinatesOut.res1[6]);
}

// With no config.ini (illuminant A in all three slots and one iteration), five colorants by
// coordinates meet the singular system: the amounts are the start values, out a real
// prediction of them.
void TestRecipePrediction::modelDefaultsFiveColorantsByCoordinates()
{
    kq::QualityControlEx model;
    model.setStandarSample(kq::SampleEx("standard", predictedColour(knownFractions),
                                        kq::OriginMeasurement));
    RecipeData data(5);
    tx::sample out;
    out.flag_spec = 1;
    double dE = 0.0, meta = 0.0;
    QVector<double> amounts;
    model.matchByCoordinates(out, dE, meta, amounts, data.colorants, data.mixture, data.factor,
                             saunderson);
    QCOMPARE(amounts.size(), 5);
    for (double amount : amounts)
        QVERIFY(std::isfinite(amount));
    // The rest after four times 1e-6, as a percentage: 99.9996. The amounts are the start values
    // because the rows X1 and X2 coincide and no step is possible.
    TX_COMPARE_NEAR(amounts[0], 100.0 * (1.0 - 4e-6), 1e-12);
    QVERIFY(std::isfinite(dE) && dE > 0.0);
    QVERIFY(out.reflectance[10] > 1.0);
    // The record belongs to the prediction left in the mixture, so a refused step does not leave
    // the record of the caller as it was.
    QCOMPARE(out.reflectance[10], data.mixture[0].reflectance[10] * 100.0);
}

// The entry points of the model read config.ini and the model as they are at the call.
void TestRecipePrediction::modelEntryPointsReadTheCurrentSettings()
{
    writeSetting("Illuminant/illuminant2", IlluminantD65);
    writeSetting("Illuminant/illuminant3", IlluminantTL84);
    kq::QualityControlEx model;
    model.setStandarSample(kq::SampleEx("standard", predictedColour(knownFractions),
                                        kq::OriginMeasurement));
    // Written after the model was built and given its standard. A model that read these only once
    // would still use the defaults.
    writeSetting("MatchColor/iteration", 4);
    writeSetting("MatchColor/quantityForFormulation", 250.0);
    writeSetting("Cie/system", int(CieLabCh));
    writeSetting("Cie/diff", int(DiffCmc));

    RecipeData data(5);
    tx::sample out;
    double dE = 0.0, meta = 0.0;
    QVector<double> amounts;
    model.matchByCurve(out, dE, meta, amounts, data.colorants, data.mixture, data.factor,
                       saunderson);
    RecipeData again(5);
    tx::RecipeWorkspace workspace;
    // snapshot() reads the settings as well, so a direct call on it must give the same bytes as
    // the entry point of the model.
    const Outcome expected = run(Optimiser::MatchByCurve, again, model.snapshot(), workspace);
    QCOMPARE(amounts, expected.amounts);
    QCOMPARE(dE, expected.dE);
    QVERIFY(std::memcmp(&out, &expected.out, sizeof out) == 0);
    // The amounts add up to quantityForFormulation, 250 here, and no longer to 100.
    TX_COMPARE_NEAR(amounts[0] + amounts[1] + amounts[2] + amounts[3] + amounts[4], 250.0, 1e-12);

    // evaluateMixture and predictSample take the difference formula of the moment.
    tx::sample standard = model.standarSamples()[0].sample();
    tx::sample evaluated;
    evaluated.flag_spec = 1;
    model.evaluateMixture(evaluated, standard, data.mixture);
    // Kept while the CMC formula is set; the second evaluation of the same mixture with the other
    // formula must give a different dE.
    const double cmc = evaluated.res1[6];
    writeSetting("Cie/diff", int(DiffDefault));
    model.evaluateMixture(evaluated, standard, data.mixture);
    QVERIFY(std::fabs(evaluated.res1[6] - cmc) > 1e-3);

    const tx::sample predicted = model.predictSample(data.colorants, data.mixture, data.factor,
                                                     saunderson);
    QCOMPARE(predicted.flag_spec, 1);
    QCOMPARE(predicted.visible, 0);
    // evaluated was last written with DiffDefault, the setting still in force, so the two records
    // agree in every byte. The prediction is therefore also compared with the first standard of
    // the model.
    QVERIFY(std::memcmp(&predicted, &evaluated, sizeof predicted) == 0);
}

// The correction window's way in: the correction target replaces the standard when expert
// correction is on, and the last sample of the list is compared with it.
void TestRecipePrediction::modelCorrectionWithExpertTarget()
{
    writeSetting("MatchColor/iteration", 2);
    kq::QualityControlEx model;
    model.setStandarSample(kq::SampleEx("standard", predictedColour(knownFractions),
                                        kq::OriginMeasurement));
    model.addSample(kq::SampleEx("batch", predictedColour({0.5, 0.1, 0.2, 0.2}),
                                 kq::OriginCorrectedRecipe));
    model.setCorrectionTarget(kq::SampleEx("target", predictedColour({0.45, 0.1, 0.3, 0.15}),
                                           kq::OriginNone));
    model.setExpertCorrection(true);
    model.updateCorrectionTarget();

    RecipeData data(4);
    data.setFractions({0.5, 0.1, 0.2, 0.2});
    // The record is the last sample in the model's own list, so it is both the output and the one
    // compared with the target. Adding another sample could move the list and leave this reference
    // dangling.
    tx::sample &out = model.samples().last().sample();
    double dE = 0.0, meta = 0.0;
    QVector<double> amounts;
    model.correctByCurve(out, dE, meta, amounts, data.colorants, data.mixture, data.factor,
                         saunderson, 4, 1.0);

    RecipeData plain(4);
    plain.setFractions({0.5, 0.1, 0.2, 0.2});
    kq::ModelSnapshot atTarget = model.snapshot();
    // The same correction made directly: the target stands in for the standard, so no expert
    // settings are needed, and the batch factor follows the model's correction mode.
    atTarget.standard = {model.correctionTarget()};
    tx::RecipeWorkspace workspace;
    tx::RecipeCorrection correction = plainCorrection(4, 1.0);
    correction.applyFactor = model.isCorrectionMode();
    const Outcome expected = run(Optimiser::CorrectByCurve, plain, atTarget, workspace,
                                 correction);
    QCOMPARE(amounts, expected.amounts);

    // Copies, because computeDifferences takes both records by writable pointers and out must stay
    // as the correction left it.
    tx::sample target = model.correctionTarget().sample();
    tx::sample againstTarget = out;
    computeDifferences(&againstTarget, &target, model.illuminants().illuminant1(),
                       model.illuminants().illuminant2(), model.illuminants().illuminant3(), 1,
                       1, 1, 1, 1, 1, CieLab, DiffDefault);
    // As out is also the compared record, its final differences are those from the target. In
    // expertCorrectionAimsAtTheTarget the two were separate records, and out kept its differences
    // from the standard.
    QCOMPARE(out.res1[6], againstTarget.res1[6]);
    QCOMPARE(dE, out.res1[6]);
}

// An empty mixture has no element 0 to take the reflectance from, so the call ends with a warning
// before it writes: the 42.0 must still be there.
void TestRecipePrediction::modelEvaluateMixtureRefusesAnEmptyMixture()
{
    kq::QualityControlEx model;
    tx::sample record;
    record.reflectance[0] = 42.0;
    tx::sample standard;
    QTest::ignoreMessage(QtWarningMsg, "letdowns is null");
    model.evaluateMixture(record, standard, {});
    QCOMPARE(record.reflectance[0], 42.0);
}

// The model's entry points check the lists they pass on in every build: a mixture element
// without its colorant or fewer than five coefficients is refused with a warning, before
// anything is read; the optimisers' recipe then sorts last.
void TestRecipePrediction::modelRefusesListsTooShort_data()
{
    QTest::addColumn<int>("colorants");
    QTest::addColumn<int>("coefficients");

    // One list is too short in each row while the other is complete, so each of the two conditions
    // is shown to be enough for a refusal.
    QTest::newRow("a colorant short") << 3 << 5;
    QTest::newRow("four coefficients") << 4 << 4;
    QTest::newRow("no coefficients") << 4 << 0;
}

void TestRecipePrediction::modelRefusesListsTooShort()
{
    QFETCH(int, colorants);
    QFETCH(int, coefficients);
    kq::QualityControlEx model;
    model.setStandarSample(kq::SampleEx("standard", predictedColour(knownFractions),
                                        kq::OriginMeasurement));
    RecipeData data(4);
    data.setFractions(knownFractions);
    const QVector<tx::colorant> shortList = data.colorants.mid(0, colorants);
    const QVector<double> saundersonShort = saunderson.mid(0, coefficients);
    const QString refusal = QStringLiteral(
        "recipe of 4 mixture elements with %1 colorants and %2 coefficients: refused")
                                .arg(colorants).arg(coefficients);

    for (Optimiser optimiser : {Optimiser::MatchByCoordinates, Optimiser::MatchByCurve,
                                Optimiser::CorrectByCoordinates, Optimiser::CorrectByCurve}) {
        tx::sample out;
        out.flag_spec = 1;
        double dE = 0.0, meta = 0.0;
        QVector<double> amounts;
        // Announced anew in each round, as every call gives its own warning and one announcement
        // covers one message.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
        switch (optimiser) {
        case Optimiser::MatchByCoordinates:
            model.matchByCoordinates(out, dE, meta, amounts, shortList, data.mixture,
                                     data.factor, saundersonShort);
            break;
        case Optimiser::MatchByCurve:
            model.matchByCurve(out, dE, meta, amounts, shortList, data.mixture, data.factor,
                               saundersonShort);
            break;
        case Optimiser::CorrectByCoordinates:
            model.correctByCoordinates(out, dE, meta, amounts, shortList, data.mixture,
                                       data.factor, saundersonShort, 4, 1.0);
            break;
        case Optimiser::CorrectByCurve:
            model.correctByCurve(out, dE, meta, amounts, shortList, data.mixture, data.factor,
                                 saundersonShort, 4, 1.0);
            break;
        }
        // dE and meta went in as 0.0, so the refusal itself must have written these values.
        QVERIFY(std::isinf(dE) && std::isnan(meta));
        // The amounts get one entry per mixture element even for a refused recipe, so a caller can
        // still read them by index.
        QCOMPARE(amounts.size(), 4);
        QCOMPARE(data.fractions(), knownFractions);
    }

    // The prediction: all four colorants, into as many mixture elements as the row has
    // colorants.
    const QString predictionRefusal = QStringLiteral(
        "prediction of 4 colorants into %1 mixture elements with %2 coefficients: refused")
                                          .arg(colorants).arg(coefficients);
    // Here the lists are the other way round: the colorants are complete and the mixture may be
    // the shorter one, since a prediction needs an element for each colorant.
    QVector<tx::letdown> mixture = data.mixture.mid(0, colorants);
    // Set to zero so that a value written in spite of the refusal would be seen.
    for (tx::letdown &element : mixture)
        element.K[0] = element.reflectance[0] = 0.0;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(predictionRefusal));
    kq::QualityControlEx::predictReflectance(data.colorants, mixture, data.factor, false,
                                             saundersonShort);
    QCOMPARE(mixture[0].reflectance[0], 0.0);
    QCOMPARE(mixture[0].K[0], 0.0);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(predictionRefusal));
    // The refused prediction still returns a record: flagged as having a spectrum, but with
    // reflectances of zero.
    const tx::sample blank = model.predictSample(data.colorants, mixture, data.factor,
                                                 saundersonShort);
    QCOMPARE(blank.reflectance[0], 0.0);
    QCOMPARE(blank.flag_spec, 1);
}

// The whole class runs on the default kernel set and on the widest the processor has.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::vector<const tx::MixtureKernels *> sets = tx::supportedMixtureKernels();
    // Has to stand before the first setMixtureKernels, because it checks the choice the program
    // makes by itself at start: the last and widest of the supported sets.
    if (&tx::mixtureKernels() != sets.back()) {
        qCritical("the kernel set in use at start is not the widest the processor runs");
        return 1;
    }
    std::vector<const tx::MixtureKernels *> tried = {sets.front()};
    // A processor that supports only the default set has it as first and last entry, and the class
    // then runs once.
    if (sets.size() > 1)
        tried.push_back(sets.back());
    int failures = 0;
    for (const tx::MixtureKernels *kernels : tried) {
        // Set before the tests start, as cleanup dereferences it after each of them.
        kernelsUnderTest = kernels;
        tx::setMixtureKernels(*kernels);
        qInfo("kernel set %s", kernels->name);
        TestRecipePrediction test;
        // Each pass returns its number of failures. Their sum is the exit code, so a failure with
        // one set is not hidden by a clean pass with the other.
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "TestRecipePrediction.moc"
