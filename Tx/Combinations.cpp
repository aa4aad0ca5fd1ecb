#include "Combinations.h"

#include <algorithm>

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
