#pragma once

#include "Records.h"

namespace tx {

// Which pairs of letdowns can be solved at each band: the two-constant solution of a pair
// is only as good as the difference of its two reflectances, so a pair takes part in a
// letdown's means at a band only where those differ by more than 0.1.
//
// For every letdown j of the first count, entry m of tables[j].tab_ld stands for the m-th
// other letdown in list order (j itself skipped); its K and S flags at band b become 1 or 0
// by that rule on the reflectances (fractions). Fewer than two letdowns change nothing;
// pairs past a table's capacity are not kept.
void markPairs(letdownTable *tables, const letdown *letdowns, int count);

} // namespace tx
