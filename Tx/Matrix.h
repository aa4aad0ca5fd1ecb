#pragma once

// Small dense matrices as row-major arrays of doubles held by the caller: element
// [i][j] of a matrix with cols columns is at i * cols + j.
namespace tx {

// Gauss-Jordan inverse of the n x n matrix a (left unchanged). The pivot of each
// column is the first remaining row whose entry has magnitude at least 1e-6, so the
// threshold is absolute. Returns 1 on success and 0 for a singular matrix, leaving in
// inverse the rows as far as they were reduced. n <= 0 writes nothing and returns 1.
int invertMatrix(const double *a, double *inverse, int n);
// The same with caller storage of n * n doubles for the working copy; allocates nothing.
int invertMatrix(const double *a, double *inverse, int n, double *work);
// x = a^-1 rhs for the n x n matrix a (left unchanged) by the elimination invertMatrix runs,
// carried on the right-hand side instead of the identity: the same pivots, so the same
// verdict on a singular matrix (false, x then meaningless). work holds n * n doubles; nothing
// is allocated. n <= 0 writes nothing and returns true.
bool solveAsInverse(const double *a, const double *rhs, double *x, int n, double *work);

// c (rows x cols) = a (rows x inner) * b (inner x cols); c must not overlap a or b.
void multiplyMatrices(const double *a, const double *b, double *c, int rows, int inner, int cols);
// b (cols x rows) = transpose of a (rows x cols).
void transposeMatrix(const double *a, double *b, int rows, int cols);

} // namespace tx
