#pragma once

#include "MixtureKernels.h"
#include "ModelSnapshot.h"
#include "Records.h"

// Recipe prediction and the four recipe optimisers, on plain records.
//
// A recipe is a list of colorants with one mixture element each, in recipe order; the
// elements' cc are the colorants' fractions of the whole, and after a prediction element 0
// holds the mixture's K, S, internal reflectance and reflectance (fractions).
//
// The optimisers take the model as a kq::ModelSnapshot read once per run and work in a
// RecipeWorkspace of the caller's. They allocate nothing and share nothing but the snapshot,
// which they only read, so one snapshot serves any number of threads, each with a
// workspace and a recipe of its own.
namespace tx {

// All pointers must be set; factor is read only by predictions that apply it.
struct Recipe
{
    const colorant *colorants = nullptr;
    letdown *mixture = nullptr;
    int size = 0; // colorants and mixture elements taken part
    const ksFactor *factor = nullptr;
    const double *coefficients = nullptr; // Saunderson k1, ka2, kb2, kc2, kd2
};

// A recipe whose colorants are picked by pointer out of a table prepared once, as a search
// over many combinations of the same colorants takes them: no colorant record is copied and
// nothing is classified per call. degrees holds classify's degrees of the picked colorants,
// in recipe order.
struct PickedRecipe
{
    const colorant *const *colorants = nullptr;
    const FitDegrees *degrees = nullptr;
    letdown *mixture = nullptr;
    int size = 0;
    const ksFactor *factor = nullptr;
    const double *coefficients = nullptr;
};

// The correction of an existing recipe: the first count elements are varied within the
// share remaining, the fixed colorants behind them keep their fractions.
struct RecipeCorrection
{
    int count = 0;
    double remaining = 1.0;
    bool applyFactor = false; // the batch factor applies to every prediction
    // Expert correction aims at target instead of the standard and compares the record
    // compared (may be null) with it after each step; both null otherwise. The
    // difference formulas may rewrite target's coordinates.
    sample *target = nullptr;
    sample *compared = nullptr;
};

// Working storage of one optimiser call at a time, for recipes of up to
// maximumRecipeColorants colorants. Its contents mean nothing between calls.
struct RecipeWorkspace
{
    static constexpr int maximumVaried = maximumRecipeColorants - 1;

    // Some difference formulas write coordinates into the standard they compare with; a
    // call then compares with a copy of its own.
    sample standard;
    double reference[9]; // X1, Y1, Z1, X2, ... Z3 that the tristimulus steps aim at
    double target[bandCount];
    double residual[bandCount];
    double ratio[bandCount]; // the mixture's K/S in the last prediction
    double slopes[maximumVaried * bandCount]; // row j - 1: dR/dc_j
    double normal[maximumVaried * maximumVaried];
    double inversionWork[maximumVaried * maximumVaried];
    double rightHandSide[maximumVaried];
    double step[maximumVaried];
    // A Recipe's colorants in the picked form.
    const colorant *picked[maximumRecipeColorants];
    FitDegrees degrees;
    // A search step's tristimulus values for dE alone (the rows of its step, then X, Y, Z
    // under the first table), and its record otherwise.
    double tristimulus[9];
    sample record;
};

// Predicts the reflectance of the first n colorants mixed at their elements' cc into
// mixture[0] (K, S, rint, reflectance), every element getting its colorant's K and S.
// applyFactor multiplies the mixture's K by the batch factor.
void predictReflectance(const colorant *colorants, letdown *mixture, int n, const ksFactor &factor,
                        bool applyFactor, const double *coefficients);

// The record of a predicted colour: reflectance in percent from prediction, X, Y, Z when
// the record's flag_spec is set, coordinates in the colour system and display colours
// under w1, w2, w3 and, when standard is not null, differences by the formula, metamerism
// index and correlation value against it. The values are those of the colour functions
// (computeXYZ and the others), except that CIELAB cube roots may differ in the last bit.
void evaluateMixture(sample &record, sample *standard, const letdown &prediction,
                     const illuminant *w1, const illuminant *w2, const illuminant *w3,
                     int system, int formula);

// After a prediction of recipe.size colorants, applyFactor as in that prediction: row
// j - 1 of slopes (32 values) receives dR/dc_j of the predicted reflectance for the
// varied colorants j = 1..varied - 1 (varied at most maximumRecipeColorants), colorant 0
// taking up the difference. The mixture is not changed.
void reflectanceSlopes(const Recipe &recipe, int varied, bool applyFactor, double *slopes);

// The fractions after a step: the first varied elements of mixture get
// q_j = q_j / share + step[j - 1] (1e-6 where that is negative), q_0 the rest of 1
// (1e-6 where negative), and are then scaled to sum to share.
void updateConcentrations(letdown *mixture, const double *step, int varied, double share);

// New recipes of all recipe.size elements: the optimisers start from the first colorant
// alone (coordinates) or equal parts (curve) and run up to model.matchColorIteration
// Newton (coordinates: tristimulus values under the three illuminants) or Gauss-Newton
// (curve: the 32 reflectances) steps until out's dE is below model.matchColorDE. amounts
// receives recipe.size values, the fractions times model.quantityForFormulation; dE and
// meta come from out. A singular system leaves the fractions, predicts them once more and
// ends the run. Recipes of more than maximumRecipeColorants (or no colorants, or more varied
// than there are) are refused with a warning, as by refuseRecipe.
void matchByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                        const Recipe &recipe, const kq::ModelSnapshot &model,
                        RecipeWorkspace &workspace);
void matchByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                  const kq::ModelSnapshot &model, RecipeWorkspace &workspace);

// The search's form on picked colorants, in two calls, for a search that keeps few of many
// recipes. searchStepByCoordinates and searchStepByCurve run the steps of
// matchByCoordinates and matchByCurve: amounts and the returned dE have the same bits as
// theirs on a new record with a spectrum (a zeroed sample with flag_spec 1), but no record
// is written; where the colour allows (CIELAB with all three tables in use and a standard)
// dE alone is evaluated. finishSearchStep then writes the record of the last step on this
// workspace and recipe whole into out, as those calls leave it, and meta; the mixture must
// be as the step left it.
double searchStepByCoordinates(double *amounts, const PickedRecipe &recipe,
                               const kq::ModelSnapshot &model, RecipeWorkspace &workspace);
double searchStepByCurve(double *amounts, const PickedRecipe &recipe,
                         const kq::ModelSnapshot &model, RecipeWorkspace &workspace);
void finishSearchStep(sample &out, double &meta, const PickedRecipe &recipe,
                      const kq::ModelSnapshot &model, RecipeWorkspace &workspace);

// The steps of searchStepByCoordinates for as many new recipes of one size side by side as
// the kernel set has lanes, each lane a combination of its own, for a search that may take
// them so (searchesSideBySide). Each lane's fractions, reflectance and dE depend on its
// colorants alone, never on the other lanes; they agree with a call of its own to within
// rounding. A lane refused leaves its combination to searchStepByCoordinates.
struct RecipeLanes
{
    const MixtureKernels *kernels = nullptr; // the set the search runs on
    int size = 0;                            // colorants of each recipe, at least two
    unsigned lanes = 0;                      // bit l: lane l holds a combination
    bool linear = true;                      // every fit of degree 1
    const double *const *fits = nullptr;     // per colorant position, by kernels->gatherFits
    const double *coefficients = nullptr;    // Saunderson k1, ka2, kb2, kc2, kd2
    // What the steps leave: lane l of each.
    double cc[maximumRecipeColorants * maximumRecipeLanes] = {};
    double reflectance[bandCount * maximumRecipeLanes] = {};
    double tristimulus[3 * maximumRecipeLanes] = {}; // X, Y, Z under the first table
    double dE[maximumRecipeLanes] = {};
    unsigned refused = 0;
};

// Whether a search by coordinates on kernels may take its recipes side by side: the set has
// lanes and the search's dE comes alone (CIELAB, all three tables in use and a standard).
bool searchesSideBySide(const kq::ModelSnapshot &model, const MixtureKernels &kernels);
void searchStepLanes(RecipeLanes &lanes, const kq::ModelSnapshot &model);
// The amounts and the record of lane l after searchStepLanes, as finishSearchStep writes the
// record of a call of its own.
void laneAmounts(const RecipeLanes &lanes, int lane, const kq::ModelSnapshot &model, double *amounts);
void finishLane(sample &out, double &meta, const RecipeLanes &lanes, int lane,
                const kq::ModelSnapshot &model, RecipeWorkspace &workspace);

// What a refused recipe gets: dE infinity and meta NaN, so that it sorts after every recipe
// computed.
void refuseRecipe(double &dE, double &meta);

// The same steps from the recipe's own fractions, varying correction.count elements.
void correctByCoordinates(sample &out, double &dE, double &meta, double *amounts,
                          const Recipe &recipe, const RecipeCorrection &correction,
                          const kq::ModelSnapshot &model, RecipeWorkspace &workspace);
void correctByCurve(sample &out, double &dE, double &meta, double *amounts, const Recipe &recipe,
                    const RecipeCorrection &correction, const kq::ModelSnapshot &model,
                    RecipeWorkspace &workspace);

} // namespace tx
