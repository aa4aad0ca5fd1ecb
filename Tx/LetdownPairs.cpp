#include "LetdownPairs.h"

#include <cmath>

namespace tx {

namespace {

// The threshold is the single-precision 0.1 (0.100000001490116...), which stored letdowns
// were flagged with, so an exact 0.1 difference is not above it.
constexpr float pairThreshold = 0.1f;

char pairUsable(double first, double second)
{
    return std::fabs(first - second) > double(pairThreshold) ? 1 : 0;
}

} // namespace

void markPairs(letdownTable *tables, const letdown *letdowns, int count)
{
    if (count < 2)
        return;
    for (int j = 0; j < count; ++j) {
        int m = 0;
        for (int k = 0; k < count && m < letdownTable::capacity; ++k) {
            if (k == j)
                continue;
            ks &pair = tables[j].tab_ld[m++];
            for (int band = 0; band < bandCount; ++band) {
                const char usable = pairUsable(letdowns[j].reflectance[band], letdowns[k].reflectance[band]);
                pair.flag_use_K[band] = usable;
                pair.flag_use_S[band] = usable;
            }
        }
    }
}

} // namespace tx
