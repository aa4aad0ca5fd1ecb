#pragma once

#include "FormulaEx.h"
#include "KubelkaMunk.h"
#include "ModelSnapshot.h"
#include "Records.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

// The search for recipes among colorant combinations: every combination of the given
// sizes within each colorant set gets new amounts from a recipe optimiser, and the recipes
// nearest the standard are kept.
//
// Combinations are numbered in the order a single loop takes them: set by set, within a
// set size by size as listed, within a size in lexicographic order of positions. The
// search spreads them over threads, each with a workspace of its own and a bounded list
// of its best, and merges the lists by dE (non-finite values last) and then by that
// number, so the result is the same, bit for bit, for any number of threads. Where the kernel
// set in use has lanes, a search by coordinates takes consecutive combinations of one size side
// by side, one per lane; each recipe's bits still depend on its colorants alone.
namespace tx {

// One colorant as a search takes it; the three parts are never separated.
struct SearchColorant
{
    QString name;
    int numero = 0; // MATIERES numero within the set's file
    colorant coefficients;
};

// The colorants of one file, searched with that file's K1. Recipes never mix two sets.
struct ColorantSet
{
    QString file;
    double k1 = 0.0;
    QVector<SearchColorant> colorants;
};

enum class MatchMode { Coordinates, Curve };

// Everything a search reads, copied when it starts.
struct RecipeSearchJob
{
    kq::ModelSnapshot model; // standard, tables, colour settings, iterations, quantity
    QVector<ColorantSet> sets;
    // Sizes outside 1..maximumRecipeColorants contribute no combination.
    QVector<int> recipeSizes;
    MatchMode mode = MatchMode::Coordinates;
    // ka2, kb2, kc2, kd2, behind each set's K1 in the Saunderson coefficients.
    double internalReflection[4] = {saundersonDefaults::ka2, saundersonDefaults::kb2, saundersonDefaults::kc2,
                                    saundersonDefaults::kd2};
    int keep = 20;   // recipes kept, the best first
    int threads = 0; // 0: one per processor core
};

struct RecipeSearchResult
{
    // Ascending dE, non-finite last, equal dE in the order of evaluation. Each recipe
    // carries its set's file, its colorants' names, numbers and amounts, the optimiser's
    // dE and meta (also as mi) and whether it was matched on the curve.
    QVector<kq::FormulaEx> best;
    qint64 total = 0;     // combinations of the job
    qint64 evaluated = 0; // combinations evaluated before the end or the stop
    bool stopped = false;
};

struct RecipeSearchControl
{
    // Looked at before every combination; a set flag ends the search early.
    std::atomic<bool> stop{false};
    // Combinations done so far, called from the search's threads one call at a time with
    // rising values, at most 10,000 times a search, the last call with done = total
    // unless the search was stopped.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The number of combinations of the job, the largest qint64 when it exceeds that.
qint64 recipeSearchTotal(const RecipeSearchJob &job);

// Runs the whole search on the calling thread and job.threads - 1 others, and returns
// once all of them have ended.
RecipeSearchResult searchRecipes(const RecipeSearchJob &job, RecipeSearchControl &control);

// A hook that every search thread calls before each band of combinations it takes on,
// with the search's stop flag: a test holds it (on a semaphore, say) to create the state
// "a search is running" instead of hoping for the moment. A search takes the hook set when
// it starts; an empty hook removes it.
using RecipeSearchGate = std::function<void(const std::atomic<bool> &stop)>;
void setRecipeSearchGate(RecipeSearchGate gate);

} // namespace tx

Q_DECLARE_METATYPE(tx::RecipeSearchResult)
