/*
 * Checks the calculation functions directly on small records, without a window or database. The
 * helpers fill records and tables with recognisable values, so a test can tell a value that was
 * written from one that was left alone. Most tests take their rows from a _data method of the same
 * name, and the expected numbers there pin down limits, rounding and array layout. Functions that
 * refuse their input must also leave the record as it was.
 */
#include "CharacterizationCalculation.h"
#include "LetdownPairs.h"

#include <QtTest>

#include <vector>

namespace {

// Entry 0 is K1, and its 0.04 is also the upper limit that k1FromLowestReflectance returns.
const double defaultCoefficients[5] = {0.04, 0.65, 0.06, 1.0, 0.4};

// The same reflectance in every band, as a fraction and not a percentage. The other fields keep
// what the tx::letdown constructor gives them.
tx::letdown flatLetdown(double reflectance)
{
    tx::letdown record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), reflectance);
    return record;
}

// Every flag of every pair set, so that a rule that forgets to clear one shows.
std::vector<tx::letdownTable> usedTables(int count)
{
    std::vector<tx::letdownTable> tables(count);
    for (tx::letdownTable &table : tables) {
        for (tx::ks &pair : table.tab_ld) {
            std::fill(std::begin(pair.flag_use_K), std::end(pair.flag_use_K), 1);
            std::fill(std::begin(pair.flag_use_S), std::end(pair.flag_use_S), 1);
        }
    }
    return tables;
}

} // namespace

// The arithmetic of the characterization window: which letdown pairs can be solved, a
// letdown from a stored spectrum, and K1 from the darkest curve.
class TestCharacterizationCalculation : public QObject
{
    Q_OBJECT

private slots:
    void pairsNeedMoreThanATenth_data();
    void pairsNeedMoreThanATenth();
    void pairsFollowListOrderSkippingTheLetdown();
    void fewerThanTwoLetdownsLeaveTheTables();
    void letdownFromStoredSpectrum_data();
    void letdownFromStoredSpectrum();
    void shortSpectrumMakesNoLetdown();
    void k1FromTheDarkestCurve_data();
    void k1FromTheDarkestCurve();
    void storedCoefficientsByFitType_data();
    void storedCoefficientsByFitType();
    void incompleteStoredRowChangesNothing();
};

// The threshold is the single-precision 0.1, 0.100000001490116: a difference between it
// and the double 0.1 is not above it.
void TestCharacterizationCalculation::pairsNeedMoreThanATenth_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<int>("used");
    QTest::newRow("far apart") << 0.75 << 0.5 << 1;
    QTest::newRow("far apart, other order") << 0.5 << 0.75 << 1;
    QTest::newRow("equal") << 0.4 << 0.4 << 0;
    QTest::newRow("a tenth") << 0.6 << 0.5 << 0;
    // The difference is 0.1000000010, above the double 0.1 but below 0.10000000149, so the pair is
    // refused. In the next row 0.1000000016 passes. A change of the threshold to double would
    // break this row.
    QTest::newRow("just above the double tenth") << 0.6000000010 << 0.5 << 0;
    QTest::newRow("just above the single tenth") << 0.6000000016 << 0.5 << 1;
}

// With two letdowns each is the other's only partner, so entry 0 of both tables must agree. The
// swapped row shows that the sign of the difference does not matter.
void TestCharacterizationCalculation::pairsNeedMoreThanATenth()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(int, used);
    const tx::letdown letdowns[2] = {flatLetdown(first), flatLetdown(second)};
    std::vector<tx::letdownTable> tables = usedTables(2);
    tx::markPairs(tables.data(), letdowns, 2);
    for (const tx::letdownTable &table : tables) {
        for (int band = 0; band < tx::bandCount; ++band) {
            QCOMPARE(int(table.tab_ld[0].flag_use_K[band]), used);
            QCOMPARE(int(table.tab_ld[0].flag_use_S[band]), used);
        }
        // Only the one pair there is.
        QCOMPARE(int(table.tab_ld[1].flag_use_K[0]), 1);
    }
}

// Letdown 1 of three pairs with 0 in entry 0 and with 2 in entry 1, band by band.
void TestCharacterizationCalculation::pairsFollowListOrderSkippingTheLetdown()
{
    tx::letdown letdowns[3] = {flatLetdown(0.2), flatLetdown(0.25), flatLetdown(0.5)};
    // In band 7 letdowns 0 and 1 differ by 0.9 - 0.25 = 0.65, so their pair is usable there
    // although it is refused in the other bands.
    letdowns[0].reflectance[7] = 0.9;
    std::vector<tx::letdownTable> tables = usedTables(3);
    tx::markPairs(tables.data(), letdowns, 3);
    const tx::letdownTable &middle = tables[1];
    QCOMPARE(int(middle.tab_ld[0].flag_use_K[0]), 0);
    QCOMPARE(int(middle.tab_ld[0].flag_use_K[7]), 1);
    QCOMPARE(int(middle.tab_ld[1].flag_use_S[0]), 1);
    QCOMPARE(int(tables[0].tab_ld[0].flag_use_S[0]), 0);
    QCOMPARE(int(tables[0].tab_ld[1].flag_use_S[0]), 1);
    QCOMPARE(int(tables[2].tab_ld[0].flag_use_K[0]), 1);
    QCOMPARE(int(tables[2].tab_ld[1].flag_use_K[0]), 1);
    QCOMPARE(int(tables[2].tab_ld[0].flag_use_K[7]), 1);
    QCOMPARE(int(tables[2].tab_ld[1].flag_use_K[7]), 1);
}

// Both reflectances are equal, so any comparison would clear the flags. Flags still at 1 show that
// a count of 1 or 0 returns without touching the tables.
void TestCharacterizationCalculation::fewerThanTwoLetdownsLeaveTheTables()
{
    const tx::letdown letdowns[2] = {flatLetdown(0.4), flatLetdown(0.4)};
    std::vector<tx::letdownTable> tables = usedTables(2);
    tx::markPairs(tables.data(), letdowns, 1);
    QCOMPARE(int(tables[0].tab_ld[0].flag_use_K[3]), 1);
    tx::markPairs(tables.data(), letdowns, 0);
    QCOMPARE(int(tables[1].tab_ld[0].flag_use_S[3]), 1);
}

// Internal reflectances from tests/characterization/saunderson_reference.py, solved to
// convergence; the correction's eight passes come within 3e-10 of them.
void TestCharacterizationCalculation::letdownFromStoredSpectrum_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QVector<double>>("coefficients");
    QTest::addColumn<double>("internal");
    const QVector<double> fromK1 = {0.024, 0.6, 0.05, 1.0, 0.35};
    const QVector<double> defaults(std::begin(defaultCoefficients), std::end(defaultCoefficients));
    QTest::newRow("40 %") << 40.0 << defaults << 0.574990922260134;
    // 0.025 lies below K1 of 0.04, so the internal reflectance turns negative. It is kept as it is
    // and not cut off at zero. With K1 at 0.024 the same spectrum stays just above zero.
    QTest::newRow("2.5 %, below K1") << 2.5 << defaults << -0.0473425050780752;
    QTest::newRow("40 %, other coefficients") << 40.0 << fromK1 << 0.568394944946241;
    QTest::newRow("2.5 %, other coefficients") << 2.5 << fromK1 << 0.00255494266906805;
}

void TestCharacterizationCalculation::letdownFromStoredSpectrum()
{
    QFETCH(double, percent);
    QFETCH(QVector<double>, coefficients);
    QFETCH(double, internal);
    // More than 32 values: a stored spectrum read with every matching row after it.
    QVector<double> stored(40, 99.0);
    // Only the first values carry the tested percentage. The 99.0 behind them would show up as
    // 0.99 if a later block were read.
    std::fill(stored.begin(), stored.begin() + tx::bandCount, percent);
    // The record starts with old values in reflectance, cc and K_2. The checks below expect them
    // replaced or reset to zero, so a reused record carries nothing over.
    tx::letdown record = flatLetdown(0.9);
    record.cc = 0.3;
    record.K_2[4] = 2.0;
    QVERIFY(tx::letdownFromSpectrum(record, stored, coefficients.constData()));
    for (int band = 0; band < tx::bandCount; ++band) {
        QCOMPARE(record.reflectance[band], percent * 0.01);
        // The tolerance of 1e-9 leaves room for the 3e-10 that the fixed number of passes may be
        // off.
        QVERIFY(qAbs(record.rint[band] - internal) < 1e-9);
        QCOMPARE(int(record.flag_use_K[band]), 1);
        QCOMPARE(int(record.flag_use_S[band]), 1);
    }
    QCOMPARE(record.cc, 0.0);
    QCOMPARE(record.K_2[4], 0.0);

    // The same spectrum corrected again with other coefficients.
    tx::letdown again = flatLetdown(percent * 0.01);
    // This call starts from reflectances already stored as fractions, hence the percentage times
    // 0.01. Checking band 31 shows that the last band is corrected too.
    tx::correctLetdowns(&again, 1, coefficients.constData());
    QVERIFY(qAbs(again.rint[31] - internal) < 1e-9);
}

// One value too few is refused just like an empty spectrum. Had anything been copied before the
// length check, reflectance would read 0.5 and not 0.3.
void TestCharacterizationCalculation::shortSpectrumMakesNoLetdown()
{
    tx::letdown record = flatLetdown(0.3);
    QVERIFY(!tx::letdownFromSpectrum(record, QVector<double>(31, 50.0), defaultCoefficients));
    QVERIFY(!tx::letdownFromSpectrum(record, {}, defaultCoefficients));
    QCOMPARE(record.reflectance[0], 0.3);
}

// The rows fit the percentage as a fraction, less 0.001, held between 0.001 and 0.04. So 2.5 gives
// 0.025 - 0.001 = 0.024, 0.2 lands exactly on the lower limit, and 9.0 would give 0.089 and is cut
// to 0.04.
void TestCharacterizationCalculation::k1FromTheDarkestCurve_data()
{
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("k1");
    QTest::newRow("2.5 %") << 2.5 << 0.024;
    QTest::newRow("below the lower limit") << 0.05 << 0.001;
    QTest::newRow("the lower limit") << 0.2 << 0.001;
    QTest::newRow("above the upper limit") << 9.0 << 0.04;
    QTest::newRow("no curve at all") << 1000.0 << 0.04;
    QTest::newRow("negative") << -3.0 << 0.001;
}

void TestCharacterizationCalculation::k1FromTheDarkestCurve()
{
    QFETCH(double, lowest);
    QFETCH(double, k1);
    QVERIFY(qAbs(tx::k1FromLowestReflectance(lowest) - k1) < 1e-15);
}

// A stored row of band 0: flag, a1 2, a2 3, a3 4, into a half that held 9 everywhere.
void TestCharacterizationCalculation::storedCoefficientsByFitType_data()
{
    QTest::addColumn<double>("flag");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("a3");
    QTest::newRow("linear") << 0.0 << 0 << 9.0 << 9.0;
    QTest::newRow("quadratic, truncated") << 1.9 << 1 << 3.0 << 9.0;
    QTest::newRow("pinned quadratic") << 2.0 << 2 << 3.0 << 9.0;
    QTest::newRow("cubic") << 3.0 << 3 << 3.0 << 4.0;
    QTest::newRow("pinned cubic") << 4.0 << 4 << 3.0 << 4.0;
    // Truncation goes toward zero, so -0.5 becomes type 0, while -1.0 is the first value here that
    // counts as unknown.
    QTest::newRow("a little below zero") << -0.5 << 0 << 9.0 << 9.0;
    QTest::newRow("negative: unknown") << -1.0 << 127 << 9.0 << 9.0;
    // Both unknown rows give type 127, yet this one takes a2 and a3 and the negative one does not.
    // The size of the flag decides which coefficients are taken, not the resulting type.
    // Converting 1e300 straight to an integer type would be undefined in C++, so the range has to
    // be tested first.
    QTest::newRow("far too large: unknown") << 1e300 << 127 << 3.0 << 4.0;
}

void TestCharacterizationCalculation::storedCoefficientsByFitType()
{
    QFETCH(double, flag);
    QFETCH(int, type);
    QFETCH(double, a2);
    QFETCH(double, a3);
    tx::colorant record;
    std::fill(std::begin(record.coefK), std::end(record.coefK), 9.0);
    QVector<double> flags(32, 0.0);
    flags[0] = flag;
    QVERIFY(tx::takeStoredCoefficients(record.coefK, record.typek, flags, QVector<double>(32, 2.0),
                                       QVector<double>(32, 3.0), QVector<double>(32, 4.0)));
    QCOMPARE(int(static_cast<unsigned char>(record.typek[0])), type);
    QCOMPARE(record.coefK[0], 2.0);
    // Coefficients lie in blocks of 32 bands: a1 from 0, a2 from 32, a3 from 64. Index 33 is
    // therefore a2 of band 1, whose flag is 0, and must keep its 9.
    QCOMPARE(record.coefK[32], a2);
    QCOMPARE(record.coefK[64], a3);
    QCOMPARE(record.coefK[33], 9.0);
}

// An empty flag row and an a2 row one value short are both refused. The lengths must be checked
// before the first write, or coefS[0] would already hold 1.0.
void TestCharacterizationCalculation::incompleteStoredRowChangesNothing()
{
    tx::colorant record;
    const QVector<double> row(32, 1.0);
    QVERIFY(!tx::takeStoredCoefficients(record.coefS, record.typeS, QVector<double>(), row, row, row));
    QVERIFY(!tx::takeStoredCoefficients(record.coefS, record.typeS, row, row, QVector<double>(31, 1.0), row));
    QCOMPARE(record.coefS[0], 0.0);
}

// Runs without an application object, so tests added here cannot use widgets or an event loop.
QTEST_APPLESS_MAIN(TestCharacterizationCalculation)
#include "TestCharacterizationCalculation.moc"
