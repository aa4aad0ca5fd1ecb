#include "RecipePrediction.h"

#include "BatchColor.h"
#include "ColorSystem.h"
#include "ColorDifference.h"
#include "Colorimetry.h"
#include "KubelkaMunk.h"
#include "Matrix.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>

// The optimisers run millions of times in an automatic colour matching, so the work that
// does not change within a call is done once per call and the band loops run in the
// kernel set of the processor (MixtureKernels). The prediction gives the same values as
// mixColorants, rintFromKS and inverseSaunderson; the colour evaluation (BatchColor) the
// same as the colour functions of the quality-control list, except that its cube roots may
// differ in the last bit.
namespace tx {

namespace {

// The model passes no weighting factors of its own to the difference formulas.
constexpr double unitFactor = 1.0;

// ---- the optimisers ----

enum class Aim { Coordinates, Curve };

// One optimiser call: the recipe, what it aims at, and which of its elements a step varies.
struct Optimisation
{
    sample *out;           // the predicted record; null: a search step evaluates dE alone
    const PickedRecipe &recipe;
    const kq::ModelSnapshot &model;
    RecipeWorkspace &work;
    Aim aim;
    int varied;            // elements 0..varied - 1 change
    double share;          // and keep this sum
    bool applyFactor;
    const sample *aimedAt; // the standard or the correction target; null for none
    sample *expertTarget;
    sample *compared;
    bool tracesDesign;     // the curve correction traces its design matrix
    const MixtureKernels &kernels;
    // A search step's mixture is the search's own: after the step only element 0 is read.
    bool searchStep;
};

const sample *standardOf(const kq::ModelSnapshot &model)
{
    return model.hasStandard() ? &model.standard.at(0).sample() : nullptr;
}

bool servable(int size, int varied)
{
    return size >= 1 && size <= maximumRecipeColorants && varied >= 1 && varied <= size;
}

bool isServed(int size, int varied, double &dE, double &meta)
{
    if (servable(size, varied))
        return true;
    qWarning("recipe of %d colorants, %d varied: not served", size, varied);
    refuseRecipe(dE, meta);
    return false;
}

const double *weightRow(const kq::ModelSnapshot &model, int row)
{
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    const illuminant &table = *tables[row / 3];
    const double *rows[3] = {table.xs, table.ys, table.zs};
    return rows[row % 3];
}

// The weight rows 0..rows - 1: X, Y, Z of the first table, then of the second and third.
WeightedSums tristimulusRows(const Optimisation &run, int rows, const double **weights)
{
    for (int i = 0; i < rows; ++i)
        weights[i] = weightRow(run.model, i);
    return {weights, rows, run.work.tristimulus};
}

// Before a step. A search step that evaluates dE alone by coordinates takes the tristimulus
// values of its residual with the prediction.
void predict(const Optimisation &run)
{
    const PickedRecipe &recipe = run.recipe;
    const double *weights[9];
    const int rows = run.varied - 1;
    const bool takesSums = !run.out && run.aim == Aim::Coordinates && rows > 0;
    const WeightedSums sums = tristimulusRows(run, takesSums ? rows : 0, weights);
    run.kernels.predict(recipe.colorants, recipe.mixture, recipe.size, *recipe.factor,
                        run.applyFactor, recipe.coefficients, *recipe.degrees, run.work.ratio,
                        takesSums ? &sums : nullptr);
}

// The prediction after a step, which the slopes of the next step do not read; dE alone takes
// X, Y, Z under the first table with it.
void predictAfterStep(const Optimisation &run)
{
    if (!run.searchStep) {
        predict(run);
        return;
    }
    const PickedRecipe &recipe = run.recipe;
    const double *weights[3];
    const WeightedSums sums = tristimulusRows(run, 3, weights);
    run.kernels.predictMixture(recipe.colorants, recipe.mixture, recipe.size, *recipe.factor,
                               run.applyFactor, recipe.coefficients, *recipe.degrees,
                               run.work.ratio, run.out ? nullptr : &sums);
}

// The colour of the prediction in out, as the colour functions give it.
void evaluateColour(sample &out, const PickedRecipe &recipe, const kq::ModelSnapshot &model,
                    RecipeWorkspace &work, const MixtureKernels &kernels)
{
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    evaluatePrediction(out, standardOf(model), &work.standard, recipe.mixture[0], tables,
                       model.cieSystem, model.cieDiff, kernels);
}

// Whether a search step's dE can come alone: in CIELAB with all three tables in use and a
// standard, the evaluation compares the coordinates as they stand, and its ΔE*ab under the
// first table needs nothing of the rest of the colour (the search's record holds a
// spectrum). Everything the evaluation leaves as it was, the residual of a step leaves too,
// so evaluating the colour once after the last step gives the record that evaluating it
// after every step gives. Without a step the record stays as it started.
bool modelTakesDifferenceAlone(const kq::ModelSnapshot &model)
{
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    return model.matchColorIteration >= 1 && model.hasStandard() && model.cieSystem == CieLab
           && allInUse(tables);
}

bool differenceComesAlone(const PickedRecipe &recipe, const kq::ModelSnapshot &model)
{
    return servable(recipe.size, recipe.size) && modelTakesDifferenceAlone(model);
}

// ΔE*ab under the first table, as evaluatePrediction stores it in res1[6]: its CIELAB
// values under that table (from the X, Y, Z the prediction took), the difference from the
// standard's coordinates.
double differenceUnderFirstTable(const Optimisation &run)
{
    double lab[3];
    labOfTristimulus(run.work.tristimulus, run.model.illuminant1, run.kernels, lab);
    const double *standard = standardOf(run.model)->res1;
    double dL, da, db, dE;
    euclideanDifference(lab[0], lab[1], lab[2], standard[0], standard[1], standard[2], dL, da, db, dE);
    return dE;
}

void compareWithTarget(const Optimisation &run)
{
    if (!run.expertTarget || !run.compared)
        return;
    const kq::ModelSnapshot &model = run.model;
    computeDifferences(run.compared, run.expertTarget, &model.illuminant1, &model.illuminant2,
                       &model.illuminant3, unitFactor, unitFactor, unitFactor, unitFactor,
                       unitFactor, unitFactor, model.cieSystem, model.cieDiff);
}

// dE of the prediction: alone, or that of the record after its colour is evaluated and,
// in an expert correction, compared with the target.
double evaluate(const Optimisation &run)
{
    if (!run.out)
        return differenceUnderFirstTable(run);
    evaluateColour(*run.out, run.recipe, run.model, run.work, run.kernels);
    compareWithTarget(run);
    return run.out->res1[6];
}

// Minus the tristimulus differences of the prediction from the aim, in the order dX1, dY1,
// dZ1, dX2, ... dZ3. The differences and ΔE*ab go into slots 3..6 as the XYZ difference
// writes them: a colour system and difference formula outside the table of differences
// leave them there through the evaluation after the step. The evaluation replaces the rest.
void coordinateResidual(const Optimisation &run)
{
    const kq::ModelSnapshot &model = run.model;
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    if (!run.out) {
        // The rows the step takes, as the prediction took them, and nothing of a record.
        for (int i = 0; i < run.varied - 1; ++i)
            run.work.rightHandSide[i] = -(run.work.tristimulus[i] - run.work.reference[i]);
        return;
    }
    sample &out = *run.out;
    for (int b = 0; b < bandCount; ++b)
        out.reflectance[b] = run.recipe.mixture[0].reflectance[b] * 100.0;
    if (out.flag_spec && allInUse(tables))
        tristimulusValues(out, tables, run.kernels);
    else if (out.flag_spec)
        computeXYZ(&out, tables[0], tables[1], tables[2]);
    tristimulusDifferences(out, run.work.reference, tables, run.kernels);
    const double predicted[9] = {out.X1, out.Y1, out.Z1, out.X2, out.Y2,
                                 out.Z2, out.X3, out.Y3, out.Z3};
    for (int i = 0; i < run.varied - 1; ++i)
        run.work.rightHandSide[i] = -(predicted[i] - run.work.reference[i]);
}

// Newton step on the tristimulus values: J[i][j - 1] = sum over b of w_i[b] dR_j[b], the
// slopes taken as the products need them.
bool coordinateStep(const Optimisation &run)
{
    RecipeWorkspace &work = run.work;
    const PickedRecipe &recipe = run.recipe;
    const int m = run.varied - 1;
    const double *weights[9];
    for (int i = 0; i < m; ++i)
        weights[i] = weightRow(run.model, i);
    run.kernels.coordinateJacobian(*recipe.colorants[0], recipe.degrees->K[0], recipe.degrees->S[0],
                                   recipe.mixture, run.varied,
                                   run.applyFactor ? recipe.factor->factor : nullptr,
                                   recipe.coefficients, work.ratio, weights, work.normal);
    return run.kernels.solve(work.normal, work.rightHandSide, work.step, m, work.inversionWork);
}

void traceDesign(int columns, int count)
{
    for (int b = 0; b < bandCount; ++b)
        for (int j = 0; j < columns; ++j)
            qDebug("index:%d ,i:%d,nb_inc:%d\r\n", b, j, count);
}

// Gauss-Newton step on the curve: (D^T D)^-1 D^T residual with D[b][j - 1] = dR_j[b]; the
// rows of slopes are the columns of D.
bool curveStep(const Optimisation &run)
{
    RecipeWorkspace &work = run.work;
    const int m = run.varied - 1;
    if (run.tracesDesign)
        traceDesign(m, run.varied);
    run.kernels.curveNormalEquations(work.slopes, work.residual, m, work.normal,
                                     work.rightHandSide);
    return run.kernels.solve(work.normal, work.rightHandSide, work.step, m, work.inversionWork);
}

void curveResidual(const Optimisation &run)
{
    const double *predicted = run.recipe.mixture[0].reflectance;
    for (int b = 0; b < bandCount; ++b)
        run.work.residual[b] = run.work.target[b] - predicted[b];
}

void slopes(const Optimisation &run)
{
    const PickedRecipe &recipe = run.recipe;
    run.kernels.slopes(*recipe.colorants[0], recipe.degrees->K[0], recipe.degrees->S[0],
                       recipe.mixture, run.varied,
                       run.applyFactor ? recipe.factor->factor : nullptr, recipe.coefficients,
                       run.work.ratio, run.work.slopes);
}

// One step: predict, compare, linearise, solve, update, predict and evaluate again (dE
// into dE). A singular system leaves the fractions as they are; the caller then stops.
bool iterate(const Optimisation &run, double &dE)
{
    predict(run);
    if (run.aim == Aim::Coordinates)
        coordinateResidual(run);
    else
        curveResidual(run);
    if (run.aim == Aim::Curve)
        slopes(run);
    const bool solved = run.aim == Aim::Coordinates ? coordinateStep(run) : curveStep(run);
    if (solved)
        updateConcentrations(run.recipe.mixture, run.work.step, run.varied, run.share);
    predictAfterStep(run);
    dE = evaluate(run);
    return solved;
}

void prepare(const Optimisation &run)
{
    static const sample nothing;
    const sample &aimedAt = run.aimedAt ? *run.aimedAt : nothing;
    if (run.aim == Aim::Curve) {
        if (run.out)
            run.out->flag_spec = 1;
        for (int b = 0; b < bandCount; ++b)
            run.work.target[b] = aimedAt.reflectance[b] * 0.01;
    } else {
        const double values[9] = {aimedAt.X1, aimedAt.Y1, aimedAt.Z1, aimedAt.X2, aimedAt.Y2,
                                  aimedAt.Z2, aimedAt.X3, aimedAt.Y3, aimedAt.Z3};
        std::memcpy(run.work.reference, values, sizeof values);
    }
    const kq::ModelSnapshot &model = run.model;
    if (model.matchColorIteration < 1)
        return;
    if (model.hasStandard() && !comparesCoordinatesAsTheyStand(model.cieSystem))
        run.work.standard = *standardOf(model);
}

// The steps of one call; returns dE (of the record as it came when no step runs).
double optimise(const Optimisation &run, double *amounts)
{
    const kq::ModelSnapshot &model = run.model;
    prepare(run);
    double dE = run.out ? run.out->res1[6] : 0.0;
    for (int done = 0; done < model.matchColorIteration; ++done) {
        const bool solved = iterate(run, dE);
        if (!solved || dE < model.matchColorDE)
            break;
    }
    for (int k = 0; k < run.recipe.size; ++k)
        amounts[k] = model.quantityForFormulation * run.recipe.mixture[k].cc;
    return dE;
}

// The Recipe forms' calls, with dE and meta of the record.
void optimise(const Optimisation &run, double &dE, double &meta, double *amounts)
{
    dE = optimise(run, amounts);
    meta = run.out->meta;
}

void startFromFirst(const PickedRecipe &recipe)
{
    letdown *mixture = recipe.mixture;
    mixture[0].cc = 1.0;
    for (int k = 1; k < recipe.size; ++k) {
        mixture[0].cc -= smallestFraction;
        mixture[k].cc = smallestFraction;
    }
}

void startFromEqualParts(const PickedRecipe &recipe)
{
    for (int k = 0; k < recipe.size; ++k)
        recipe.mixture[k].cc = 1.0 / recipe.size;
}

Optimisation newRecipeRun(sample *out, const PickedRecipe &recipe, const kq::ModelSnapshot &model,
                          RecipeWorkspace &workspace, Aim aim, bool searchStep)
{
    return {out, recipe, model, workspace, aim, recipe.size, 1.0, false, standardOf(model),
            nullptr, nullptr, false, mixtureKernels(), searchStep};
}

Optimisation correctionRun(sample &out, const PickedRecipe &recipe, const RecipeCorrection &correction,
                           const kq::ModelSnapshot &model, RecipeWorkspace &workspace, Aim aim)
{
    const sample *aimedAt = correction.target ? correction.target : standardOf(model);
    return {&out, recipe, model, workspace, aim, correction.count, correction.remaining,
            correction.applyFactor, aimedAt, correction.target, correction.compared,
            aim == Aim::Curve, mixtureKernels(), false};
}

// A new recipe from the aim's start values, every element varied; returns dE.
double matchNew(sample *out, double *amounts, const PickedRecipe &recipe,
                const kq::ModelSnapshot &model, RecipeWorkspace &workspace, Aim aim,
                bool searchStep)
{
    if (aim == Aim::Coordinates)
        startFromFirst(recipe);
    else
        startFromEqualParts(recipe);
    return optimise(newRecipeRun(out, recipe, model, workspace, aim, searchStep), amounts);
}

void matchNew(sample &out, double &dE, double &meta, double *amounts, const PickedRecipe &recipe,
              const kq::ModelSnapshot &model, RecipeWorkspace &workspace, Aim aim)
{
    dE = matchNew(&out, amounts, recipe, model, workspace, aim, false);
    meta = out.meta;
}

// A search step evaluates into the workspace's record, which starts as a new recipe's
// record does, unless dE comes alone.
double searchStep(double *amounts, const PickedRecipe &recipe, const kq::ModelSnapshot &model,
                  RecipeWorkspace &workspace, Aim aim)
{
    double dE = 0.0, meta = 0.0;
    if (!isServed(recipe.size, recipe.size, dE, meta))
        return dE;
    if (differenceComesAlone(recipe, model))
        return matchNew(nullptr, amounts, recipe, model, workspace, aim, true);
    workspace.record = sample();
    workspace.record.flag_spec = 1;
    return matchNew(&workspace.record, amounts, recipe, model, workspace, aim, true);
}

// The picked form of a served recipe of records side by side, kept in the workspace.
PickedRecipe picked(const Recipe &recipe, RecipeWorkspace &workspace)
{
    for (int k = 0; k < recipe.size; ++k)
        workspace.picked[k] = &recipe.colorants[k];
    classify(recipe.colorants, recipe.size, workspace.degrees);
    return {workspace.picked, &workspace.degrees, recipe.mixture, recipe.size, recipe.factor,
            recipe.coefficients};
}

} // namespace

void predictReflectance(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                        bool applyFactor, const double *coefficients)
{
    if (n < 1 || n > maximumRecipeColorants) {
        mixColorants(colorants, mixture, n, factor, applyFactor);
        rintFromKS(mixture[0]);
        inverseSaunderson(mixture[0], coefficients[0], coefficients[1], coefficients[2],
                          coefficients[3], coefficients[4]);
        return;
    }
    FitDegrees degrees;
    classify(colorants, n, degrees);
    const colorant *picked[maximumRecipeColorants];
    for (int k = 0; k < n; ++k)
        picked[k] = &colorants[k];
    double ratio[bandCount];
    mixtureKernels().predict(picked, mixture, n, factor, applyFactor, coefficients, degrees,
                             ratio, nullptr);
}

void evaluateMixture(sample &record, sample *standard, const letdown &prediction,
                     const illuminant *w1, const illuminant *w2, const illuminant *w3,
                     int system, int formula)
{
    const illuminant *tables[3] = {w1, w2, w3};
    evaluatePrediction(record, standard, standard, prediction, tables, system, formula,
                       mixtureKernels());
}

void reflectanceSlopes(const Recipe &recipe, int varied, bool applyFactor, double *slopes)
{
    FitDegrees degrees;
    classify(recipe.colorants, 1, degrees); // only colorant 0 is evaluated again
    const letdown &whole = recipe.mixture[0];
    double ratio[bandCount];
    for (int b = 0; b < bandCount; ++b)
        ratio[b] = whole.K[b] / whole.S[b];
    mixtureKernels().slopes(recipe.colorants[0], degrees.K[0], degrees.S[0], recipe.mixture,
                            varied, applyFactor ? recipe.factor->factor : nullptr,
                            recipe.coefficients, ratio, slopes);
}

bool searchesSideBySide(const kq::ModelSnapshot &model, const MixtureKernels &kernels)
{
    return kernels.recipeLanes > 0 && modelTakesDifferenceAlone(model);
}

namespace {

// The dE of the active lanes as evaluating their records gives it: CIELAB under the first
// table from the tristimulus values the step took, as tristimulus takes them from the record.
void laneDifferences(RecipeLanes &lanes, unsigned active, const kq::ModelSnapshot &model)
{
    const int width = lanes.kernels->recipeLanes;
    double XYZ[3 * maximumRecipeLanes], lab[3 * maximumRecipeLanes];
    int which[maximumRecipeLanes];
    int count = 0;
    for (int l = 0; l < width; ++l) {
        if (!(active & (1u << l)))
            continue;
        for (int i = 0; i < 3; ++i)
            XYZ[3 * count + i] = lanes.tristimulus[i * width + l];
        which[count++] = l;
    }
    labsOfTristimulus(XYZ, count, model.illuminant1, *lanes.kernels, lab);
    const double *standard = standardOf(model)->res1;
    for (int c = 0; c < count; ++c) {
        const double *colour = lab + 3 * c;
        double dL, da, db;
        euclideanDifference(colour[0], colour[1], colour[2], standard[0], standard[1], standard[2], dL,
                            da, db, lanes.dE[which[c]]);
    }
}

} // namespace

// Every lane starts from the first colorant alone and takes the steps of matchNew until its
// dE is below model.matchColorDE; a lane whose step fails, or whose dE is not finite, is
// left to a call of its own, which decides what such a recipe gets.
void searchStepLanes(RecipeLanes &lanes, const kq::ModelSnapshot &model)
{
    const MixtureKernels &kernels = *lanes.kernels;
    const int width = kernels.recipeLanes;
    const int n = lanes.size;
    double first = 1.0;
    for (int k = 1; k < n; ++k)
        first -= smallestFraction;
    for (int l = 0; l < width; ++l) {
        lanes.cc[l] = first;
        for (int k = 1; k < n; ++k)
            lanes.cc[k * width + l] = smallestFraction;
    }
    const sample &standard = *standardOf(model);
    const double reference[9] = {standard.X1, standard.Y1, standard.Z1, standard.X2, standard.Y2,
                                 standard.Z2, standard.X3, standard.Y3, standard.Z3};
    const double *weights[9];
    for (int i = 0; i < n - 1; ++i)
        weights[i] = weightRow(model, i);
    CoordinateLanes step;
    step.size = n;
    step.linear = lanes.linear;
    step.fits = lanes.fits;
    step.coefficients = lanes.coefficients;
    step.weights = weights;
    step.reference = reference;
    step.cc = lanes.cc;
    step.reflectance = lanes.reflectance;
    const double *firstTable[3] = {model.illuminant1.xs, model.illuminant1.ys, model.illuminant1.zs};
    step.firstTable = firstTable;
    step.tristimulus = lanes.tristimulus;
    lanes.refused = 0;
    unsigned active = lanes.lanes;
    for (int done = 0; done < model.matchColorIteration && active != 0; ++done) {
        step.active = active;
        kernels.coordinateStepLanes(step);
        lanes.refused |= step.refused;
        active &= ~step.refused;
        laneDifferences(lanes, active, model);
        for (int l = 0; l < width; ++l) {
            const unsigned bit = 1u << l;
            if (!(active & bit))
                continue;
            const double dE = lanes.dE[l];
            if (!std::isfinite(dE)) {
                lanes.refused |= bit;
                active &= ~bit;
            } else if (dE < model.matchColorDE) {
                active &= ~bit;
            }
        }
    }
}

void laneAmounts(const RecipeLanes &lanes, int lane, const kq::ModelSnapshot &model, double *amounts)
{
    const int width = lanes.kernels->recipeLanes;
    for (int k = 0; k < lanes.size; ++k)
        amounts[k] = model.quantityForFormulation * lanes.cc[k * width + lane];
}

void finishLane(sample &out, double &meta, const RecipeLanes &lanes, int lane,
                const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    const illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    letdown prediction;
    const int width = lanes.kernels->recipeLanes;
    for (int b = 0; b < bandCount; ++b)
        prediction.reflectance[b] = lanes.reflectance[b * width + lane];
    out = sample();
    out.flag_spec = 1;
    evaluatePrediction(out, standardOf(model), &workspace.standard, prediction, tables,
                       model.cieSystem, model.cieDiff, *lanes.kernels);
    meta = out.meta;
}

void refuseRecipe(double &dE, double &meta)
{
    dE = std::numeric_limits<double>::infinity();
    meta = std::numeric_limits<double>::quiet_NaN();
}

void updateConcentrations(letdown *mixture, const double *step, int varied, double share)
{
    double first = 1.0;
    double sum = 0.0;
    for (int j = 1; j < varied; ++j) {
        double &q = mixture[j].cc;
        q = (share == 1.0 ? q : q / share) + step[j - 1];
        if (q < 0.0)
            q = smallestFraction;
        first -= q;
        sum += q;
    }
    if (first < 0.0)
        first = smallestFraction;
    mixture[0].cc = first;
    sum += first;
    if (sum == 0.0)
        sum = 1.0;
    for (int k = 0; k < varied; ++k)
        mixture[k].cc = mixture[k].cc / sum * share;
}

void matchByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                        const Recipe &recipe, const kq::ModelSnapshot &model,
                        RecipeWorkspace &workspace)
{
    if (isServed(recipe.size, recipe.size, dE, meta))
        matchNew(out, dE, meta, amounts, picked(recipe, workspace), model, workspace,
                 Aim::Coordinates);
}

void matchByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                  const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    if (isServed(recipe.size, recipe.size, dE, meta))
        matchNew(out, dE, meta, amounts, picked(recipe, workspace), model, workspace, Aim::Curve);
}

double searchStepByCoordinates(double *amounts, const PickedRecipe &recipe,
                               const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    return searchStep(amounts, recipe, model, workspace, Aim::Coordinates);
}

double searchStepByCurve(double *amounts, const PickedRecipe &recipe,
                         const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    return searchStep(amounts, recipe, model, workspace, Aim::Curve);
}

void finishSearchStep(sample &out, double &meta, const PickedRecipe &recipe,
                      const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    if (!servable(recipe.size, recipe.size)) {
        double dE = 0.0;
        out = sample();
        out.flag_spec = 1;
        refuseRecipe(dE, meta);
        return;
    }
    if (differenceComesAlone(recipe, model)) {
        out = sample();
        out.flag_spec = 1;
        evaluateColour(out, recipe, model, workspace, mixtureKernels());
    } else {
        out = workspace.record;
    }
    meta = out.meta;
}

void correctByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                          const Recipe &recipe, const RecipeCorrection &correction,
                          const kq::ModelSnapshot &model, RecipeWorkspace &workspace)
{
    if (!isServed(recipe.size, correction.count, dE, meta))
        return;
    const PickedRecipe colorants = picked(recipe, workspace);
    optimise(correctionRun(out, colorants, correction, model, workspace, Aim::Coordinates), dE,
             meta, amounts);
}

void correctByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                    const RecipeCorrection &correction, const kq::ModelSnapshot &model,
                    RecipeWorkspace &workspace)
{
    if (!isServed(recipe.size, correction.count, dE, meta))
        return;
    const PickedRecipe colorants = picked(recipe, workspace);
    optimise(correctionRun(out, colorants, correction, model, workspace, Aim::Curve), dE, meta,
             amounts);
}

} // namespace tx
