/*
 * Inverts, solves, multiplies and transposes small dense matrices in caller-held arrays. Inversion
 * and solving run the same Gauss-Jordan elimination on a working copy, one on whole rows beside an
 * identity matrix, the other on a single right-hand side with the finished columns skipped. Their
 * pivot rule and order of operations must stay in step, or the two could disagree on which systems
 * are singular.
 */
#include "Matrix.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace tx {

namespace {

// Being absolute, it depends on the scale of the data: a diagonal matrix of 1e-7 entries is
// rejected although it has an inverse.
constexpr double pivotThreshold = 1e-6;

// Takes the first acceptable row, not the largest entry: with 1e-5 above 5 the 1e-5 is chosen. A
// NaN fails the comparison and is passed over.
int firstPivotRow(const double *work, int n, int column)
{
    for (int row = column; row < n; ++row)
        if (std::fabs(work[row * n + column]) >= pivotThreshold)
            return row;
    return -1;
}

void swapRows(double *matrix, int n, int first, int second)
{
    // swap_ranges requires ranges that do not overlap, so a row is not swapped with itself.
    if (first != second)
        std::swap_ranges(matrix + first * n, matrix + (first + 1) * n, matrix + second * n);
}

void scaleRow(double *matrix, int n, int row, double factor)
{
    for (int j = 0; j < n; ++j)
        matrix[row * n + j] *= factor;
}

// row target -= factor * row source
void subtractRow(double *matrix, int n, int target, int source, double factor)
{
    for (int j = 0; j < n; ++j)
        matrix[target * n + j] -= factor * matrix[source * n + j];
}

// solveAsInverse for a size that is either an int or a std::integral_constant: with the
// constant the compiler lays out the short loops of the small systems in full. Columns
// already eliminated take no further part in any pivot and are left as they are.
template <typename Size>
bool eliminateOnRightHandSide(const double *a, const double *rhs, double *x, Size size,
                              double *work)
{
    // For an integral_constant this is a compile-time constant, which is what lets the loops be
    // unrolled.
    const int n = size;
    for (int i = 0; i < n * n; ++i)
        work[i] = a[i];
    for (int i = 0; i < n; ++i)
        x[i] = rhs[i];
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        // The negated test passes over NaN just as firstPivotRow does.
        while (pivot < n && !(std::fabs(work[pivot * n + i]) >= pivotThreshold))
            ++pivot;
        if (pivot == n)
            return false;
        if (pivot != i) {
            for (int j = i; j < n; ++j)
                std::swap(work[i * n + j], work[pivot * n + j]);
            std::swap(x[i], x[pivot]);
        }
        double *row = work + i * n;
        const double scale = 1.0 / row[i];
        // Starts right of the pivot, whose column is not read again, so the pivot itself keeps its
        // unscaled value.
        for (int j = i + 1; j < n; ++j)
            row[j] *= scale;
        x[i] *= scale;
        // Clearing rows above as well as below makes back substitution unnecessary. For rows (0,
        // 2) and (4, 1) with right-hand side (6, 10), the swap and scaling give x = (2.5, 6), then
        // x[1] = 3 and x[0] = 2.5 - 0.25 * 3 = 1.75.
        for (int l = 0; l < n; ++l) {
            if (l == i)
                continue;
            double *other = work + l * n;
            const double f = other[i];
            for (int j = i + 1; j < n; ++j)
                other[j] -= f * row[j];
            x[l] -= f * x[i];
        }
    }
    return true;
}

template <int n>
using Fixed = std::integral_constant<int, n>;

} // namespace

bool solveAsInverse(const double *a, const double *rhs, double *x, int n, double *work)
{
    switch (n) {
    case 1: return eliminateOnRightHandSide(a, rhs, x, Fixed<1>(), work);
    case 2: return eliminateOnRightHandSide(a, rhs, x, Fixed<2>(), work);
    case 3: return eliminateOnRightHandSide(a, rhs, x, Fixed<3>(), work);
    case 4: return eliminateOnRightHandSide(a, rhs, x, Fixed<4>(), work);
    case 5: return eliminateOnRightHandSide(a, rhs, x, Fixed<5>(), work);
    case 6: return eliminateOnRightHandSide(a, rhs, x, Fixed<6>(), work);
    case 7: return eliminateOnRightHandSide(a, rhs, x, Fixed<7>(), work);
    case 8: return eliminateOnRightHandSide(a, rhs, x, Fixed<8>(), work);
    case 9: return eliminateOnRightHandSide(a, rhs, x, Fixed<9>(), work);
    // Larger systems take the same template with a run-time size.
    default: return n <= 0 || eliminateOnRightHandSide(a, rhs, x, n, work);
    }
}

int invertMatrix(const double *a, double *inverse, int n, double *work)
{
    if (n <= 0)
        return 1;
    std::copy(a, a + n * n, work);
    // Diagonal elements lie n + 1 apart: 0, 4 and 8 for n = 3.
    for (int i = 0; i < n * n; ++i)
        inverse[i] = i % (n + 1) == 0 ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i) {
        const int pivot = firstPivotRow(work, n, i);
        if (pivot < 0)
            return 0;
        swapRows(work, n, i, pivot);
        // Each row operation on work is repeated on inverse; that is what turns the identity into
        // the inverse.
        swapRows(inverse, n, i, pivot);
        const double scale = 1.0 / work[i * n + i];
        scaleRow(work, n, i, scale);
        scaleRow(inverse, n, i, scale);
        for (int l = 0; l < n; ++l) {
            if (l == i)
                continue;
            // Read before the subtraction, which zeroes this entry while inverse still needs the
            // factor.
            const double f = work[l * n + i];
            subtractRow(work, n, l, i, f);
            subtractRow(inverse, n, l, i, f);
        }
    }
    return 1;
}

int invertMatrix(const double *a, double *inverse, int n)
{
    if (n <= 0)
        return 1;
    std::vector<double> work(static_cast<size_t>(n) * n);
    return invertMatrix(a, inverse, n, work.data());
}

void multiplyMatrices(const double *a, const double *b, double *c, int rows, int inner, int cols)
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // An inner size of 0 leaves the sum at zero, so c is filled with zeros.
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += a[i * inner + k] * b[k * cols + j];
            c[i * cols + j] = sum;
        }
    }
}

// a and b must not overlap: in place, an element would be overwritten before its mirror image is
// read.
void transposeMatrix(const double *a, double *b, int rows, int cols)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            b[j * rows + i] = a[i * cols + j];
}

} // namespace tx
