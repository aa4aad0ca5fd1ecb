#pragma once

#include "ColorantIdentity.h"
#include "KeyboardEx.h"
#include "KubelkaMunk.h"
#include "ModelSnapshot.h"
#include "RecipePrediction.h"
#include "Records.h"
#include "SampleEx.h"
#include "illuminantEx.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

namespace kq {

// Spectral file and record number of a stored letdown spectrum.
using LetdownSource = QPair<QString, qint32>;

// The process-wide working model: the standard and the samples of the quality-control list
// with their colour under the three quality-control illuminants, the values the
// quality-control and recipe-correction windows share, and the working set of the
// colorant under characterization.
//
// Table rows: with a standard, row 0 is the standard and row n is sample n - 1; without
// one, row n is sample n. A slot given a row outside the table does nothing.
class QualityControlEx : public QObject
{
    Q_OBJECT

public:
    explicit QualityControlEx(QObject *parent = nullptr);

    static QualityControlEx *instance();

    QVector<SampleEx> &standarSamples() { return m_standarSamples; }
    const QVector<SampleEx> &standarSamples() const { return m_standarSamples; }
    QVector<SampleEx> &samples() { return m_samples; }
    const QVector<SampleEx> &samples() const { return m_samples; }
    // Where sample index came from (a SampleOrigin); an index outside the list does nothing.
    void setSampleOrigin(int index, int origin);
    bool hasStandarSample() const { return !m_standarSamples.isEmpty(); }
    int checkedId() const { return m_checkedId; }

    illuminantEx &illuminants() { return m_illuminants; }
    const illuminantEx &illuminants() const { return m_illuminants; }

    SampleEx &correctionTarget() { return m_correctionTarget; }
    const SampleEx &correctionTarget() const { return m_correctionTarget; }
    void setCorrectionTarget(const SampleEx &target) { m_correctionTarget = target; }
    bool isExpertCorrection() const { return m_expertCorrection; }
    void setExpertCorrection(bool on) { m_expertCorrection = on; }
    bool isCorrectionMode() const { return m_correctionMode; }
    void setCorrectionMode(bool on) { m_correctionMode = on; }
    bool isCorrectionOpen() const { return m_correctionOpen; }
    void setCorrectionOpen(bool open) { m_correctionOpen = open; }
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row) { m_currentRow = row; }
    int opacityState() const { return m_opacityState; }
    void setOpacityState(int state) { m_opacityState = state; }
    double opacityReference() const { return m_opacityReference; }
    void setOpacityReference(double value) { m_opacityReference = value; }
    double maximumAddition() const { return m_maximumAddition; }
    void setMaximumAddition(double value) { m_maximumAddition = value; }
    double batchQuantity() const { return m_batchQuantity; }
    void setBatchQuantity(double value) { m_batchQuantity = value; }

    // The characterization working set; the windows edit it in place through these.
    QVector<tx::letdown> &letdowns() { return m_letdowns; }
    const QVector<tx::letdown> &letdowns() const { return m_letdowns; }
    void setLetdowns(const QVector<tx::letdown> &letdowns) { m_letdowns = letdowns; }
    QVector<ColorantIdentity> &letdownIdentities() { return m_letdownIdentities; }
    const QVector<ColorantIdentity> &letdownIdentities() const { return m_letdownIdentities; }
    void setLetdownIdentities(const QVector<ColorantIdentity> &identities) { m_letdownIdentities = identities; }
    QVector<tx::letdownTable> &letdownTables() { return m_letdownTables; }
    const QVector<tx::letdownTable> &letdownTables() const { return m_letdownTables; }
    void setLetdownTables(const QVector<tx::letdownTable> &tables) { m_letdownTables = tables; }
    QVector<LetdownSource> &letdownSources() { return m_letdownSources; }
    const QVector<LetdownSource> &letdownSources() const { return m_letdownSources; }
    void setLetdownSources(const QVector<LetdownSource> &sources) { m_letdownSources = sources; }
    tx::colorant &colorant() { return m_colorant; }
    const tx::colorant &colorant() const { return m_colorant; }
    void setColorant(const tx::colorant &record) { m_colorant = record; }
    QVector<SampleEx> &letdownSamples() { return m_letdownSamples; }
    const QVector<SampleEx> &letdownSamples() const { return m_letdownSamples; }

    // Earlier states of the letdowns, oldest first, and the one last loaded or pushed.
    const QVector<QVector<tx::letdown>> &recordHistory() const { return m_recordHistory; }
    int historyIndex() const { return m_historyIndex; }

    // Saunderson coefficients: surface reflection K1 and the internal reflection
    // k2 = (ka2 + kb2 R) / (kc2 + kd2 R).
    double k1() const { return m_k1; }
    void setK1(double value) { m_k1 = value; }
    double ka2() const { return m_ka2; }
    void setKa2(double value) { m_ka2 = value; }
    double kb2() const { return m_kb2; }
    void setKb2(double value) { m_kb2 = value; }
    double kc2() const { return m_kc2; }
    void setKc2(double value) { m_kc2 = value; }
    double kd2() const { return m_kd2; }
    void setKd2(double value) { m_kd2 = value; }

    // Every field back to its default: no standard, no samples, an empty working set and
    // history, the default Saunderson coefficients and states; the three illuminants are
    // read again from the settings. Emits nothing: it is a reset, not an edit.
    void clear();

    // Recomputes the standard and every sample under the three tables.
    void recalculate();
    void updateCorrectionTarget();
    void refreshCorrectionTarget();
    // X, Y, Z, coordinates, display colours and, with a standard, the comparison with it.
    void evaluateSample(tx::sample &record);
    // The same from the X, Y, Z the record holds.
    void evaluateSampleValues(tx::sample &record);

    // Recipe prediction on the current model and settings; RecipePrediction.h has the
    // same on a snapshot for worker threads. The mixture has one element per colorant;
    // coefficients are the five Saunderson coefficients k1, ka2, kb2, kc2, kd2.
    static void predictReflectance(const QVector<tx::colorant> &colorants,
                                   QVector<tx::letdown> &mixture, const tx::ksFactor &factor,
                                   bool applyFactor, const QVector<double> &coefficients);
    // The sample of mixture element 0's prediction, compared with standard when the model
    // has one.
    void evaluateMixture(tx::sample &sample, tx::sample &standard,
                         const QVector<tx::letdown> &mixture) const;
    // The colour record of a recipe's prediction without the batch factor.
    tx::sample predictSample(const QVector<tx::colorant> &colorants, QVector<tx::letdown> &mixture,
                             const tx::ksFactor &factor, const QVector<double> &coefficients);
    void matchByCoordinates(tx::sample &out, double &dE, double &meta, QVector<double> &amounts,
                            const QVector<tx::colorant> &colorants, QVector<tx::letdown> &mixture,
                            const tx::ksFactor &factor, const QVector<double> &coefficients) const;
    void matchByCurve(tx::sample &out, double &dE, double &meta, QVector<double> &amounts,
                      const QVector<tx::colorant> &colorants, QVector<tx::letdown> &mixture,
                      const tx::ksFactor &factor, const QVector<double> &coefficients) const;
    // Corrects the first count elements within remaining; with expert correction the
    // correction target replaces the standard and the last sample is compared with it.
    void correctByCoordinates(tx::sample &out, double &dE, double &meta, QVector<double> &amounts,
                              const QVector<tx::colorant> &colorants,
                              QVector<tx::letdown> &mixture, const tx::ksFactor &factor,
                              const QVector<double> &coefficients, int count, double remaining);
    void correctByCurve(tx::sample &out, double &dE, double &meta, QVector<double> &amounts,
                        const QVector<tx::colorant> &colorants, QVector<tx::letdown> &mixture,
                        const tx::ksFactor &factor, const QVector<double> &coefficients,
                        int count, double remaining);

    // W1 Berger, W1 Stensby and Y1 of the standard under illuminant 1; 1, 1, 1 without one.
    void calculateW1AndY1(double *w1Berger, double *w1Stensby, double *y1) const;

    // A self-contained copy for a worker thread.
    ModelSnapshot snapshot() const;

    // config.ini, read anew at every call.
    static int cieSystem();
    static int cieDiff();
    static double matchColorDE();
    static int matchColorIteration();
    static double quantityForFormulation();
    static double maximumQuantityToAdd();

    // Second derivatives m of the natural cubic spline through n points with rising x, and
    // the interval widths h; m[0] and h[0] are left as the caller set them.
    static void splineSecondDerivatives(int n, const double *x, const double *y, double *m,
                                        double *h);
    static void dumpValues(QVector<double> values);

public slots:
    void setStandarSample(const kq::SampleEx &entry);
    void setStandarSample(int row);
    void deleteStandarSample();
    void addSample(const kq::SampleEx &entry);
    void addSample(const kq::KeyboardEx &entry);
    // Many entries with one recomputation and one sampleChanged; an empty list does nothing.
    void addSamples(const QVector<kq::SampleEx> &entries);
    void addSamples(const QVector<kq::KeyboardEx> &entries);
    void deleteSample(int row);
    // The Visible flag of the entry in that table row; emits visibleChanged.
    void setRowVisible(int row, bool visible);
    void updateIlluminant();
    void setCheckedId(int id);
    void emitSampleChanged();

    // Keeps a copy of the letdowns in the record history (at most 11 records) and removes
    // the temporary entries from the samples.
    void pushRecord();
    void nextRecord();
    void preRecord();
    // Forgets every record, so that stepping back never brings another colorant's letdowns.
    void clearRecordHistory();

signals:
    void standarSampleChanged();
    void sampleChanged();
    void languageChanged();
    void ksChanged();
    void updateKSCurve();
    void enableKSLessage(bool enable = true);
    void prenextFlagChanged(bool previous, bool next);
    void autoColorMatching();
    void deleteOrRollBack(bool deleted);
    void opacityProcess(int step);
    void opacitySend(double opacity);
    void visibleChanged();

private:
    SampleEx sampleFromKeyboard(const KeyboardEx &entry) const;
    void typedCoordinatesToXYZ(tx::sample &record) const;
    void recalculateStandard(tx::sample &standard, int system);
    void evaluateValues(tx::sample &record, int system, int formula);
    tx::RecipeCorrection recipeCorrection(int count, double remaining);
    const tx::illuminant *w1() const { return m_illuminants.illuminant1(); }
    const tx::illuminant *w2() const { return m_illuminants.illuminant2(); }
    const tx::illuminant *w3() const { return m_illuminants.illuminant3(); }
    void loadRecord(int index);
    void reportRecordButtons();

    QVector<SampleEx> m_standarSamples;
    SampleEx m_correctionTarget;
    QVector<SampleEx> m_samples;
    QVector<tx::letdown> m_letdowns;
    QVector<QVector<tx::letdown>> m_recordHistory;
    QVector<ColorantIdentity> m_letdownIdentities;
    QVector<tx::letdownTable> m_letdownTables;
    QVector<LetdownSource> m_letdownSources;
    tx::colorant m_colorant;
    QVector<SampleEx> m_letdownSamples;
    illuminantEx m_illuminants;
    qint32 m_checkedId = 0;
    double m_k1 = tx::saundersonDefaults::k1;
    double m_ka2 = tx::saundersonDefaults::ka2;
    double m_kb2 = tx::saundersonDefaults::kb2;
    double m_kc2 = tx::saundersonDefaults::kc2;
    double m_kd2 = tx::saundersonDefaults::kd2;
    qint32 m_historyIndex = -1;
    bool m_expertCorrection = false;
    bool m_correctionMode = true;
    bool m_correctionOpen = false;
    qint32 m_currentRow = -1;
    qint32 m_opacityState = 0;
    double m_opacityReference = 0.0;
    double m_maximumAddition = 100.0;
    double m_batchQuantity = 100.0;
};

// The process-wide working model, as the windows and their tests reach it.
inline QualityControlEx &model()
{
    return *QualityControlEx::instance();
}

} // namespace kq
