/*
 * Tests the search for the stored spectra nearest to a source, by colour difference or by
 * correlation, with no database or window. prepareNearestSource first completes the source under
 * one NearestSettings, nearestValue then gives one number per spectrum under the same settings,
 * and rankNearest turns these and the record numbers into input positions, best first. The
 * illuminant tables are built once in initTestCase and handed on by pointer, so settings() is of
 * use only after it and while the test object lives.
 */
#include "ApproachSearchCalculation.h"
#include "ColorFixtures.h"
#include "ColorSystem.h"
#include "Settings.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

// The ranking and the distances of the nearest-record search, and the arithmetic of the
// recipe test.
class TestApproachSearchCalculation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rankingOrder_data();
    void rankingOrder();
    void exactCopyRanksFirst_data();
    void exactCopyRanksFirst();
    void scaledCopyRanksFirstByCorrelation();
    void sourceWithoutSpectrum();
    void sourceCoordinatesFollowTheSettings();

private:
    tx::NearestSettings settings(int system, int formula) const;
    QVector<QVector<double>> randomSpectra(int count, quint32 seed) const;

    tx::illuminant m_d65;
    tx::illuminant m_a;
    tx::illuminant m_f11;
};

void TestApproachSearchCalculation::initTestCase()
{
    m_d65 = colorFixtures::builtTable(IlluminantD65, 1);
    m_a = colorFixtures::builtTable(IlluminantA, 1);
    m_f11 = colorFixtures::builtTable(IlluminantTL84, 1);
}

tx::NearestSettings TestApproachSearchCalculation::settings(int system, int formula) const
{
    tx::NearestSettings result;
    result.w1 = &m_d65;
    result.w2 = &m_a;
    result.w3 = &m_f11;
    result.system = system;
    result.formula = formula;
    return result;
}

QVector<QVector<double>> TestApproachSearchCalculation::randomSpectra(int count, quint32 seed) const
{
    QRandomGenerator random(seed);
    QVector<QVector<double>> spectra;
    for (int i = 0; i < count; ++i) {
        QVector<double> spectrum;
        // The base lies from 5 to 85 and each band strays from it by at most 10, so a raw value
        // can fall to -5; the lower bound lifts it to 1.
        const double base = 5.0 + 80.0 * random.generateDouble();
        for (int band = 0; band < tx::bandCount; ++band)
            spectrum << qBound(1.0, base + 20.0 * (random.generateDouble() - 0.5), 99.0);
        spectra << spectrum;
    }
    return spectra;
}

void TestApproachSearchCalculation::rankingOrder_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<int>>("numeros");
    QTest::addColumn<QVector<int>>("expected");
    // The expected values are input positions, not record numbers: 0.5 at position 3 leads, then
    // the two 1.2 by their numbers 2 and 3, then 3.0.
    QTest::newRow("ties in record order") << QVector<double>{3.0, 1.2, 1.2, 0.5} << QVector<int>{1, 2, 3, 4}
                                          << QVector<int>{3, 1, 2, 0};
    // The two 1.0 tie, and number 4 at position 1 goes before number 9 at position 0.
    QTest::newRow("ties by number, not by input") << QVector<double>{1.0, 1.0, 0.0} << QVector<int>{9, 4, 7}
                                                  << QVector<int>{2, 1, 0};
    // After 1.0 and 2.0 the other four count as equal and follow by number. Compared as plain
    // values, 1e6 would come before 1e7, but here position 2 stays ahead of position 5.
    QTest::newRow("no distance comes last") << QVector<double>{nan, 2.0, 1e7, 1.0, infinity, 1e6}
                                            << QVector<int>{1, 2, 3, 4, 5, 6} << QVector<int>{3, 1, 0, 2, 4, 5};
    // The sign counts: a ranking by magnitude would put 0 first.
    QTest::newRow("correlation -1 before 0") << QVector<double>{0.0, -1.0, 0.2} << QVector<int>{1, 2, 3}
                                             << QVector<int>{1, 0, 2};
    QTest::newRow("only non-numbers") << QVector<double>{nan, nan} << QVector<int>{5, 3} << QVector<int>{1, 0};
    // Value and number are both equal here, so the ranking has to be stable.
    QTest::newRow("one number twice keeps input order") << QVector<double>{2.0, 2.0} << QVector<int>{4, 4}
                                                        << QVector<int>{0, 1};
    QTest::newRow("empty") << QVector<double>{} << QVector<int>{} << QVector<int>{};
}

void TestApproachSearchCalculation::rankingOrder()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<int>, numeros);
    QFETCH(QVector<int>, expected);
    QCOMPARE(tx::rankNearest(values, numeros), expected);
}

void TestApproachSearchCalculation::exactCopyRanksFirst_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("formula");
    QTest::addColumn<bool>("byCorrelation");
    QTest::newRow("dE* CIELAB") << int(CieLab) << int(DiffDefault) << false;
    QTest::newRow("dE CMC") << int(CieLabCh) << int(DiffCmc) << false;
    QTest::newRow("dE Hunter") << int(HunterLab) << int(DiffDefault) << false;
    QTest::newRow("MI") << int(CieLab) << int(DiffDefault) << true;
}

// 50 random spectra and, among them, an exact copy of the source.
void TestApproachSearchCalculation::exactCopyRanksFirst()
{
    QFETCH(int, system);
    QFETCH(int, formula);
    QFETCH(bool, byCorrelation);
    QVector<QVector<double>> spectra = randomSpectra(50, 17);
    tx::sample source = colorFixtures::withSpectrum(colorFixtures::peakedSpectrum);
    // The insertion moves the later spectra up by one: the search sees 51 records and the copy has
    // number 24.
    spectra.insert(23, QVector<double>(source.reflectance, source.reflectance + tx::bandCount));
    const tx::NearestSettings used = settings(system, formula);
    tx::prepareNearestSource(&source, used);
    QVector<double> values;
    QVector<int> numeros;
    for (int i = 0; i < spectra.size(); ++i) {
        values << tx::nearestValue(spectra[i].constData(), source, used,
                                   byCorrelation ? tx::NearestCriterion::Correlation
                                                 : tx::NearestCriterion::ColourDifference);
        numeros << i + 1;
    }
    // Equal curves give 0 by correlation as well as by dE, so small means near under both criteria
    // and one ranking serves both.
    QVERIFY(qAbs(values[23]) < 1e-9);
    QCOMPARE(tx::rankNearest(values, numeros).first(), 23);
}

// A copy at nine tenths is far by dE but the same curve to the correlation.
void TestApproachSearchCalculation::scaledCopyRanksFirstByCorrelation()
{
    QVector<QVector<double>> spectra = randomSpectra(50, 91);
    tx::sample source = colorFixtures::withSpectrum(colorFixtures::peakedSpectrum);
    QVector<double> scaled;
    for (double value : colorFixtures::peakedSpectrum)
        scaled << 0.9 * value;
    spectra.insert(40, scaled);
    const tx::NearestSettings used = settings(CieLab, DiffDefault);
    tx::prepareNearestSource(&source, used);
    QVector<double> values;
    QVector<int> numeros;
    for (int i = 0; i < spectra.size(); ++i) {
        values << tx::nearestValue(spectra[i].constData(), source, used, tx::NearestCriterion::Correlation);
        numeros << i + 1;
    }
    QVERIFY(qAbs(values[40]) < 1e-9);
    QCOMPARE(tx::rankNearest(values, numeros).first(), 40);
    // Makes sure the copy is not near by dE too, in which case its first place would say nothing
    // about the correlation.
    QVERIFY(tx::nearestValue(scaled.constData(), source, used, tx::NearestCriterion::ColourDifference) > 2.0);
}

// A source typed in as coordinates: every correlation is -1, so record order stays; its
// dE comes from the X, Y, Z it holds.
void TestApproachSearchCalculation::sourceWithoutSpectrum()
{
    const QVector<QVector<double>> spectra = randomSpectra(6, 5);
    // The record's spectrum yields X1, Y1 and Z1 under the settings; the source below receives
    // these three numbers alone and so can meet record 2 only through them.
    tx::sample record = colorFixtures::withSpectrum(spectra[2].constData());
    const tx::NearestSettings used = settings(CieLab, DiffDefault);
    tx::prepareNearestSource(&record, used);
    tx::sample source = colorFixtures::withTristimulus(record.X1, record.Y1, record.Z1);
    tx::prepareNearestSource(&source, used);
    QVector<double> correlations;
    QVector<double> differences;
    for (const QVector<double> &spectrum : spectra) {
        correlations << tx::nearestValue(spectrum.constData(), source, used, tx::NearestCriterion::Correlation);
        differences << tx::nearestValue(spectrum.constData(), source, used, tx::NearestCriterion::ColourDifference);
    }
    // Six equal values tie, so the numbers 1 to 6 decide and the positions come back unchanged.
    QCOMPARE(correlations, QVector<double>(6, -1.0));
    QCOMPARE(tx::rankNearest(correlations, {1, 2, 3, 4, 5, 6}), (QVector<int>{0, 1, 2, 3, 4, 5}));
    QVERIFY(differences[2] < 1e-9);
    QCOMPARE(tx::rankNearest(differences, {1, 2, 3, 4, 5, 6}).first(), 2);
}

// The source's coordinates are those of the settings the search uses, so a record equal to
// it is at 0 in every system.
void TestApproachSearchCalculation::sourceCoordinatesFollowTheSettings()
{
    tx::sample source = colorFixtures::withSpectrum(colorFixtures::peakedSpectrum);
    tx::prepareNearestSource(&source, settings(CieLab, DiffDefault));
    for (int system : {int(CieLuv), int(CieYxy), int(CieXyz)}) {
        // Each round starts from a source already prepared for CIELAB, so coordinates left over
        // from that system would show as a distance.
        tx::sample again = source;
        tx::prepareNearestSource(&again, settings(system, DiffDefault));
        // QCOMPARE on doubles allows a relative error, which leaves no room next to 0.0: the
        // distance has to be exactly 0, with source and record going through the same arithmetic.
        QCOMPARE(tx::nearestValue(colorFixtures::peakedSpectrum, again, settings(system, DiffDefault),
                                  tx::NearestCriterion::ColourDifference),
                 0.0);
    }
}

QTEST_GUILESS_MAIN(TestApproachSearchCalculation)
#include "TestApproachSearchCalculation.moc"
