/*
 * Checks matrix inversion, linear solving, multiplication and transposition on row-major arrays of
 * doubles. Hand-worked cases fix the results, including the pivot threshold and what the output
 * holds after a failed inversion. Seeded random matrices, regular by construction, cover larger
 * sizes by comparing results with each other or with the identity. The inversion serves as the
 * yardstick for the solve, so a fault in it can show up in both tests.
 */
#include "Matrix.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

class TestMatrix : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row
    // added there, so renaming one without the other breaks the pairing.
    void invert_data();
    void invert();
    void emptyMatrixWritesNothing();
    void symmetricPositiveDefiniteTimesInverseIsIdentity();
    void callerStorageGivesTheSameInverse();
    void solveAgreesWithTheInverse_data();
    void solveAgreesWithTheInverse();
    void multiply();
    void multiplyWithoutInnerDimensionGivesZeros();
    void transposeTallMatrix();
};

using Matrix = QVector<double>;

void TestMatrix::invert_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<Matrix>("a");
    QTest::addColumn<int>("result");
    QTest::addColumn<Matrix>("expected");

    // The zero in the top left corner can't be a pivot, so this passes only if rows are exchanged.
    QTest::newRow("swap") << 2 << Matrix{0, 1, 1, 0} << 1 << Matrix{0, 1, 1, 0};
    QTest::newRow("symmetric 3x3") << 3 << Matrix{4, -2, 1, -2, 4, -2, 1, -2, 4} << 1
                                   << Matrix{1 / 3.0, 1 / 6.0, 0, 1 / 6.0, 5 / 12.0, 1 / 6.0, 0, 1 / 6.0, 1 / 3.0};
    QTest::newRow("pivot at the threshold") << 2 << Matrix{1e-6, 0, 0, 1} << 1 << Matrix{1e6, 0, 0, 1};
    // On failure the output holds the rows as far as they were reduced.
    QTest::newRow("singular") << 2 << Matrix{1, 2, 2, 4} << 0 << Matrix{1, 0, -2, 1};
    // Column 0 offers no usable pivot, so the elimination stops before its first step and the
    // output is still the identity.
    QTest::newRow("pivot below the threshold") << 2 << Matrix{1e-7, 0, 0, 1} << 0 << Matrix{1, 0, 0, 1};
    // The exact inverse exists (1e7 on the diagonal), but the threshold applies to the absolute
    // pivot size, so a matrix of uniformly small entries counts as singular.
    QTest::newRow("small but regular") << 2 << Matrix{1e-7, 0, 0, 1e-7} << 0 << Matrix{1, 0, 0, 1};
    // The first usable row is the pivot, not the largest: row 0 stays in place.
    QTest::newRow("first usable pivot") << 3 << Matrix{1, 0, 0, 3, 0, 0, 0, 0, 1} << 0
                                        << Matrix{1, 0, 0, -3, 1, 0, 0, 0, 1};
    // Rows 0 and 1 change places and the new row 0 is divided by its pivot 2, which gives the 0.5;
    // column 2 then has no pivot.
    QTest::newRow("swap, then singular") << 3 << Matrix{0, 1, 0, 2, 0, 0, 0, 0, 0} << 0
                                         << Matrix{0, 0.5, 0, 1, 0, 0, 0, 0, 1};
}

void TestMatrix::invert()
{
    QFETCH(int, n);
    QFETCH(Matrix, a);
    QFETCH(int, result);
    QFETCH(Matrix, expected);

    const Matrix original = a;
    // The filler 42 makes an element that was never written fail the comparison.
    Matrix inverse(n * n, 42.0);
    QCOMPARE(tx::invertMatrix(a.constData(), inverse.data(), n), result);
    QCOMPARE(a, original);
    // The tolerance is absolute up to 1 and relative above it: the expected 1e6 may be off by
    // 1e-6.
    for (int i = 0; i < n * n; ++i)
        QVERIFY2(std::fabs(inverse[i] - expected[i]) <= 1e-12 * qMax(1.0, std::fabs(expected[i])),
                 qPrintable(QStringLiteral("element %1: %2").arg(i).arg(inverse[i])));
}

void TestMatrix::emptyMatrixWritesNothing()
{
    double inverse[1] = {42.0};
    const double a[1] = {0.0};
    QCOMPARE(tx::invertMatrix(a, inverse, 0), 1);
    QCOMPARE(inverse[0], 42.0);
}

namespace {

// B^T B + n I: symmetric positive definite and well conditioned.
Matrix spdMatrix(int n, quint32 seed)
{
    // A fixed seed gives the same matrix on each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    Matrix b(n * n);
    for (double &value : b)
        value = random.generateDouble() * 2 - 1;
    Matrix a(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k)
                a[i * n + j] += b[k * n + i] * b[k * n + j];
            // B^T B alone could be nearly singular; adding n to the diagonal lifts every
            // eigenvalue to at least n.
            if (i == j)
                a[i * n + j] += n;
        }
    return a;
}

} // namespace

void TestMatrix::symmetricPositiveDefiniteTimesInverseIsIdentity()
{
    constexpr int n = 9;
    const Matrix a = spdMatrix(n, 20240611);
    Matrix inverse(n * n);
    QCOMPARE(tx::invertMatrix(a.constData(), inverse.data(), n), 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += a[i * n + k] * inverse[k * n + j];
            QVERIFY2(std::fabs(sum - (i == j ? 1.0 : 0.0)) < 1e-9,
                     qPrintable(QStringLiteral("[%1][%2] = %3").arg(i).arg(j).arg(sum)));
        }
}

void TestMatrix::callerStorageGivesTheSameInverse()
{
    for (int n : {1, 4, 9}) {
        const Matrix a = spdMatrix(n, 7 + n);
        Matrix allocated(n * n), inPlace(n * n), work(n * n);
        QCOMPARE(tx::invertMatrix(a.constData(), allocated.data(), n), 1);
        QCOMPARE(tx::invertMatrix(a.constData(), inPlace.data(), n, work.data()), 1);
        // Compared without tolerance: where the working storage comes from must not change the
        // arithmetic.
        QVERIFY(std::equal(allocated.begin(), allocated.end(), inPlace.begin()));
    }
    const Matrix singular = {1, 2, 2, 4};
    Matrix inverse(4), work(4);
    QCOMPARE(tx::invertMatrix(singular.constData(), inverse.data(), 2, work.data()), 0);
}

// The solve runs invertMatrix's elimination on the right-hand side: the same verdict on
// every matrix and, where regular, the inverse times the right-hand side, for the sizes laid
// out in full (up to 9) and the general one.
void TestMatrix::solveAgreesWithTheInverse_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<Matrix>("a");

    QTest::newRow("swap") << 2 << Matrix{0, 1, 1, 0};
    QTest::newRow("pivot at the threshold") << 2 << Matrix{1e-6, 0, 0, 1};
    QTest::newRow("singular") << 2 << Matrix{1, 2, 2, 4};
    QTest::newRow("pivot below the threshold") << 2 << Matrix{1e-7, 0, 0, 1};
    QTest::newRow("first usable pivot") << 3 << Matrix{1, 0, 0, 3, 0, 0, 0, 0, 1};
    QTest::newRow("swap, then singular") << 3 << Matrix{0, 1, 0, 2, 0, 0, 0, 0, 0};
    for (int n : {1, 5, 9, 12})
        QTest::newRow(qPrintable(QStringLiteral("regular %1 x %1").arg(n))) << n << spdMatrix(n, 31 * n);
}

void TestMatrix::solveAgreesWithTheInverse()
{
    QFETCH(int, n);
    QFETCH(Matrix, a);

    Matrix rhs(n);
    for (int i = 0; i < n; ++i)
        rhs[i] = 1.0 - 0.25 * i;
    const Matrix original = a;
    Matrix inverse(n * n), expected(n), x(n, 42.0), work(n * n);
    const int verdict = tx::invertMatrix(a.constData(), inverse.data(), n);
    // The verdicts must match on singular rows too; there x is not looked at, as no solution
    // exists to compare.
    QCOMPARE(tx::solveAsInverse(a.constData(), rhs.constData(), x.data(), n, work.data()),
             verdict == 1);
    QCOMPARE(a, original);
    if (verdict == 0)
        return;
    // The right-hand side goes in as a matrix of n rows and 1 column.
    tx::multiplyMatrices(inverse.constData(), rhs.constData(), expected.data(), n, n, 1);
    for (int i = 0; i < n; ++i)
        QVERIFY2(std::fabs(x[i] - expected[i]) <= 1e-12 * qMax(1.0, std::fabs(expected[i])),
                 qPrintable(QStringLiteral("x[%1] = %2, expected %3").arg(i).arg(x[i]).arg(expected[i])));
}

void TestMatrix::multiply()
{
    const double a[6] = {1, 2, 3, 4, 5, 6};
    const double b[6] = {7, 8, 9, 10, 11, 12};
    double c[4] = {};
    tx::multiplyMatrices(a, b, c, 2, 3, 2);
    // First element: 1*7 + 2*9 + 3*11 = 58. The parentheses around the braced list keep the macro
    // from splitting it at its commas.
    QCOMPARE(Matrix(c, c + 4), (Matrix{58, 64, 139, 154}));
}

void TestMatrix::multiplyWithoutInnerDimensionGivesZeros()
{
    const double a[1] = {5};
    const double b[1] = {5};
    double c[6] = {1, 2, 3, 4, 5, 6};
    // With an inner dimension of 0 each element is an empty sum, so the old values 1 to 6 must be
    // overwritten with zeros.
    tx::multiplyMatrices(a, b, c, 2, 0, 3);
    QCOMPARE(Matrix(c, c + 6), Matrix(6, 0.0));
}

void TestMatrix::transposeTallMatrix()
{
    double a[32 * 3], b[3 * 32];
    // Each element holds its own index, so a misplaced one is noticed: a[5], row 1 column 2, must
    // land in b[65].
    for (int i = 0; i < 32 * 3; ++i)
        a[i] = i;
    tx::transposeMatrix(a, b, 32, 3);
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 3; ++j)
            QCOMPARE(b[j * 32 + i], a[i * 3 + j]);
}

QTEST_APPLESS_MAIN(TestMatrix)

#include "TestMatrix.moc"
