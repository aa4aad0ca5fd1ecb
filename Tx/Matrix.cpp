#include "Matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

constexpr double pivotThreshold = 1e-6;

int firstPivotRow(const double *work, int n, int column)
{
    for (int row = column; row < n; ++row)
        if (std::fabs(work[row * n + column]) >= pivotThreshold)
            return row;
    return -1;
}

void swapRows(double *matrix, int n, int first, int second)
{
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

} // namespace

int invertMatrix(const double *a, double *inverse, int n, double *work)
{
    if (n <= 0)
        return 1;
    std::copy(a, a + n * n, work);
    for (int i = 0; i < n * n; ++i)
        inverse[i] = i % (n + 1) == 0 ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i) {
        const int pivot = firstPivotRow(work, n, i);
        if (pivot < 0)
            return 0;
        swapRows(work, n, i, pivot);
        swapRows(inverse, n, i, pivot);
        const double scale = 1.0 / work[i * n + i];
        scaleRow(work, n, i, scale);
        scaleRow(inverse, n, i, scale);
        for (int l = 0; l < n; ++l) {
            if (l == i)
                continue;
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
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += a[i * inner + k] * b[k * cols + j];
            c[i * cols + j] = sum;
        }
    }
}

void transposeMatrix(const double *a, double *b, int rows, int cols)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            b[j * rows + i] = a[i * cols + j];
}

} // namespace tx
