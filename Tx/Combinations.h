#pragma once

#include <QVector>
#include <QtGlobal>

#include <vector>

// Every k-element combination of items, in lexicographic order of the chosen
// positions: (a, b), (a, c), (a, d), (b, c), ... k = 0 gives one empty combination.
QVector<QVector<int>> stringCombinations(int k, const QVector<int> &items);
std::vector<std::vector<int>> stringCombinations(unsigned int k, const std::vector<int> &items);

// C(n, k), the number of k-element combinations of n items: 1 for k = 0, 0 for k > n or
// a negative argument. Exact wherever the count fits in 64 bits; a count beyond that gives
// the largest qint64.
qint64 combinationCount(int n, int k);

// The positions p0 < p1 < ... < p(k-1) of 0..n-1 that follow the given ones in
// lexicographic order; false after the last combination, which leaves them undefined.
bool nextCombination(int *positions, int k, int n);

// The positions of the combination at rank (0 for 0, 1, ..., k - 1) in that order;
// rank must be below combinationCount(n, k).
void combinationAt(qint64 rank, int n, int k, int *positions);
