#pragma once

#include <QVector>

#include <vector>

// Every k-element combination of items, in lexicographic order of the chosen
// positions: (a, b), (a, c), (a, d), (b, c), ... k = 0 gives one empty combination.
QVector<QVector<int>> stringCombinations(int k, const QVector<int> &items);
std::vector<std::vector<int>> stringCombinations(unsigned int k, const std::vector<int> &items);
