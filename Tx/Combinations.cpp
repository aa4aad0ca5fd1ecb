#include "Combinations.h"

#include <algorithm>
#include <limits>

namespace {

// Walks a selection mask 1..1 0..0 down through its previous arrangements, where a
// set flag ranks above a clear one: that yields the chosen positions in lexicographic order.
template <typename List>
List combinations(int k, const typename List::value_type &items)
{
    const int n = int(items.size());
    List result;
    if (k < 0 || n < k)
        return result;
    std::vector<char> mask(size_t(n), 0);
    std::fill(mask.begin(), mask.begin() + k, 1);
    do {
        typename List::value_type combination;
        combination.reserve(k);
        for (int i = 0; i < n; ++i) {
            if (mask[size_t(i)])
                combination.push_back(items[i]);
        }
        result.push_back(combination);
    } while (std::prev_permutation(mask.begin(), mask.end()));
    return result;
}

} // namespace

QVector<QVector<int>> stringCombinations(int k, const QVector<int> &items)
{
    return combinations<QVector<QVector<int>>>(k, items);
}

std::vector<std::vector<int>> stringCombinations(unsigned int k, const std::vector<int> &items)
{
    if (k > items.size())
        return {};
    return combinations<std::vector<std::vector<int>>>(int(k), items);
}

qint64 combinationCount(int n, int k)
{
    if (n < 0 || k < 0 || k > n)
        return 0;
    // With the smaller k every partial product C(n, i + 1) stays at most C(n, k), and one
    // step's product C(n, i) (n - i) needs up to 64 + 7 bits: 64-bit steps overflow from
    // n = 62 on, while the count itself fits up to n = 66.
    k = std::min(k, n - k);
    unsigned __int128 count = 1;
    const auto largest = static_cast<unsigned __int128>(std::numeric_limits<qint64>::max());
    for (int i = 0; i < k; ++i) {
        count = count * unsigned(n - i) / unsigned(i + 1);
        if (count > largest)
            return std::numeric_limits<qint64>::max();
    }
    return qint64(count);
}

bool nextCombination(int *positions, int k, int n)
{
    for (int i = k - 1; i >= 0; --i) {
        if (++positions[i] <= n - k + i) {
            for (int j = i + 1; j < k; ++j)
                positions[j] = positions[j - 1] + 1;
            return true;
        }
    }
    return false;
}

// Each position takes the smallest value whose combinations of the later positions
// still reach rank.
void combinationAt(qint64 rank, int n, int k, int *positions)
{
    int value = 0;
    for (int i = 0; i < k; ++i) {
        for (;; ++value) {
            const qint64 following = combinationCount(n - value - 1, k - i - 1);
            if (rank < following)
                break;
            rank -= following;
        }
        positions[i] = value++;
    }
}
