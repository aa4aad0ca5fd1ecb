/*
 * Holds the standard, the samples and the letdowns of the quality-control list and recomputes
 * their colour values when the list or the illuminants change. Slots that change colour data edit
 * the vectors first, then call recalculate() and only then emit their signal, so receivers read
 * current values. Recipe matching and correction check their input here and pass it on with a
 * snapshot of the standard, illuminants and settings. Letdown states go into a bounded history
 * that pushRecord() fills and preRecord() and nextRecord() step through.
 */
#include "QualityControlEx.h"

#include "ColorDifference.h"
#include "ColorIndices.h"
#include "Colorimetry.h"
#include "CurveFitting.h"
#include "Settings.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kq {

namespace {

// The record history keeps this many earlier states of the letdowns.
constexpr int historyCapacity = 11;

// The model passes no weighting factors of its own to the difference formulas.
constexpr double unitFactor = 1.0;

// A copy that shares nothing with the original, so a pointer a window keeps into the
// letdowns never reaches a history record.
QVector<tx::letdown> deepCopy(const QVector<tx::letdown> &letdowns)
{
    // The range constructor fills a new buffer. A plain copy would share the data until one side
    // detaches, and a write through a pointer taken earlier does not detach.
    return QVector<tx::letdown>(letdowns.constBegin(), letdowns.constEnd());
}

// Every mixture element needs its colorant and the prediction reads five coefficients;
// checked in every build, since a short list would be read past its end.
bool recipeFits(const QVector<tx::colorant> &colorants, const QVector<tx::letdown> &mixture,
                const QVector<double> &coefficients)
{
    // The mixture sets the number of elements here, so spare colorants are accepted: 3 elements
    // with 4 colorants pass, 3 with 2 are refused. An empty mixture passes this test.
    if (colorants.size() >= mixture.size() && coefficients.size() >= 5)
        return true;
    qWarning("recipe of %d mixture elements with %d colorants and %d coefficients: refused",
             int(mixture.size()), int(colorants.size()), int(coefficients.size()));
    return false;
}

// A prediction needs a colorant, a mixture element for each colorant and five coefficients.
bool predictionFits(const QVector<tx::colorant> &colorants, const QVector<tx::letdown> &mixture,
                    const QVector<double> &coefficients)
{
    // The bound runs the other way than in recipeFits(): 3 colorants with 4 mixture elements pass,
    // 4 with 3 are refused. As there must be a colorant, passing also guarantees that the mixture
    // has an element 0.
    if (!colorants.isEmpty() && mixture.size() >= colorants.size() && coefficients.size() >= 5)
        return true;
    qWarning("prediction of %d colorants into %d mixture elements with %d coefficients: refused",
             int(colorants.size()), int(mixture.size()), int(coefficients.size()));
    return false;
}

// The recipe is built from pointers into the arguments, so they must stay alive and keep their
// size while it is used. The mixture is not const because data() gives write access; it detaches
// first, so other copies of the vector are not touched.
tx::Recipe recipeOf(const QVector<tx::colorant> &colorants, QVector<tx::letdown> &mixture,
                    const tx::ksFactor &factor, const QVector<double> &coefficients)
{
    return {colorants.constData(), mixture.data(), int(mixture.size()), &factor,
            coefficients.constData()};
}

} // namespace

QualityControlEx::QualityControlEx(QObject *parent)
    : QObject(parent)
{
}

QualityControlEx *QualityControlEx::instance()
{
    // Constructed at the first call and destroyed at program exit; callers must not delete the
    // pointer they get.
    static QualityControlEx model;
    return &model;
}

// Puts the members back to their starting values without recalculating or emitting anything. A
// caller with open views has to announce the change itself, for example through
// emitSampleChanged().
void QualityControlEx::clear()
{
    m_standarSamples.clear();
    m_correctionTarget = SampleEx();
    m_samples.clear();
    m_letdowns.clear();
    m_recordHistory.clear();
    m_letdownIdentities.clear();
    m_letdownTables.clear();
    m_letdownSources.clear();
    m_colorant = tx::colorant();
    m_letdownSamples.clear();
    m_illuminants.update();
    m_checkedId = 0;
    m_k1 = tx::saundersonDefaults::k1;
    m_ka2 = tx::saundersonDefaults::ka2;
    m_kb2 = tx::saundersonDefaults::kb2;
    m_kc2 = tx::saundersonDefaults::kc2;
    m_kd2 = tx::saundersonDefaults::kd2;
    // -1 means that no record is loaded; reportRecordButtons() tests for it.
    m_historyIndex = -1;
    m_expertCorrection = false;
    m_correctionMode = true;
    m_correctionOpen = false;
    m_currentRow = -1;
    m_opacityState = 0;
    m_opacityReference = 0.0;
    m_maximumAddition = 100.0;
    m_batchQuantity = 100.0;
}

// ---- recalculation ----

void QualityControlEx::recalculate()
{
    // Read once for the whole pass, so that every entry is computed with the same system and
    // formula.
    const int system = cieSystem();
    const int formula = cieDiff();
    // The standard comes before the samples because they are compared with it; in the other order
    // they would be measured against its previous values.
    if (hasStandarSample())
        recalculateStandard(m_standarSamples[0].sample(), system);
    for (SampleEx &entry : m_samples) {
        tx::sample &record = entry.sample();
        // A sample without a spectrum, such as one typed as coordinates, keeps the X, Y, Z it has;
        // computing them from its reflectances would destroy its only colour data.
        if (record.flag_spec)
            computeXYZ(&record, w1(), w2(), w3());
        evaluateValues(record, system, formula);
    }
    // Last, since the target is compared with the standard recalculated above.
    if (m_expertCorrection)
        updateCorrectionTarget();
}

void QualityControlEx::recalculateStandard(tx::sample &standard, int system)
{
    // The entry may have been a sample before, as after setStandarSample(row), and then still
    // carries results of that time. Typed coordinates in res1 can go too: sampleFromKeyboard() has
    // already turned them into X, Y, Z.
    std::fill(std::begin(standard.res1), std::end(standard.res1), 0.0);
    std::fill(std::begin(standard.res2), std::end(standard.res2), 0.0);
    std::fill(std::begin(standard.res3), std::end(standard.res3), 0.0);
    standard.meta = 0.0;
    // A standard without a spectrum keeps the X, Y, Z it was given.
    if (standard.flag_spec)
        computeXYZ(&standard, w1(), w2(), w3());
    // Needs the X, Y, Z of all three illuminants, so it has to follow computeXYZ().
    computeCoordinates(&standard, w1(), w2(), w3(), system);
    computeDisplayColors(&standard, w1(), w2(), w3());
}

// Without a standard the sample keeps the comparison of the last recalculation that had one.
void QualityControlEx::evaluateValues(tx::sample &record, int system, int formula)
{
    // A null pointer tells evaluateColor() that there is nothing to compare with.
    tx::sample *standard = hasStandarSample() ? &m_standarSamples[0].sample() : nullptr;
    evaluateColor(&record, standard, w1(), w2(), w3(), unitFactor, unitFactor, unitFactor,
                  unitFactor, unitFactor, unitFactor, system, formula);
}

// For records with a spectrum only: X, Y, Z are computed without a look at flag_spec. A record
// that has just X, Y, Z goes to evaluateSampleValues() instead.
void QualityControlEx::evaluateSample(tx::sample &record)
{
    computeXYZ(&record, w1(), w2(), w3());
    evaluateSampleValues(record);
}

// Starts from the X, Y, Z already in the record and reads both settings on each call;
// recalculate() uses evaluateValues() directly to avoid reading them again for each sample.
void QualityControlEx::evaluateSampleValues(tx::sample &record)
{
    evaluateValues(record, cieSystem(), cieDiff());
}

// Treats the target like a sample that is measured against the standard. Without a standard its
// coordinates are renewed but its differences stay as they were.
void QualityControlEx::updateCorrectionTarget()
{
    tx::sample &target = m_correctionTarget.sample();
    const int system = cieSystem();
    if (target.flag_spec)
        computeXYZ(&target, w1(), w2(), w3());
    computeCoordinates(&target, w1(), w2(), w3(), system);
    if (hasStandarSample())
        computeDifferences(&target, &m_standarSamples[0].sample(), w1(), w2(), w3(), unitFactor,
                           unitFactor, unitFactor, unitFactor, unitFactor, unitFactor, system,
                           cieDiff());
}

// Outside expert correction the target is left alone, so its values may be older than the current
// illuminants and settings.
void QualityControlEx::refreshCorrectionTarget()
{
    if (m_expertCorrection)
        updateCorrectionTarget();
}

void QualityControlEx::calculateW1AndY1(double *w1Berger, double *w1Stensby, double *y1) const
{
    // The outputs are set in this case too, to 1.0 and not to 0, so a caller can use them without
    // asking for a standard first.
    if (!hasStandarSample()) {
        *w1Berger = *w1Stensby = *y1 = 1.0;
        return;
    }
    // Only the values under the first illuminant are used, and they are as current as the last
    // recalculate().
    const tx::sample &standard = m_standarSamples[0].sample();
    *w1Berger = whitenessBerger(standard.X1, standard.Y1, standard.Z1);
    *w1Stensby = whitenessStensby(standard.X1, standard.Y1, standard.Z1);
    *y1 = yellowness(standard.X1, standard.Y1, standard.Z1);
}

ModelSnapshot QualityControlEx::snapshot() const
{
    ModelSnapshot copy;
    // A buffer of its own: a reference a window keeps into the live list must not reach
    // the worker's copy through the shared data.
    copy.standard = QVector<SampleEx>(m_standarSamples.cbegin(), m_standarSamples.cend());
    // Illuminants and settings are copied by value, so a change made while a worker computes does
    // not reach it. Nothing is locked here: take the snapshot on the thread that changes the
    // model.
    copy.illuminant1 = *w1();
    copy.illuminant2 = *w2();
    copy.illuminant3 = *w3();
    copy.k1 = m_k1;
    copy.ka2 = m_ka2;
    copy.kb2 = m_kb2;
    copy.kc2 = m_kc2;
    copy.kd2 = m_kd2;
    copy.cieSystem = cieSystem();
    copy.cieDiff = cieDiff();
    copy.matchColorDE = matchColorDE();
    copy.matchColorIteration = matchColorIteration();
    copy.quantityForFormulation = quantityForFormulation();
    return copy;
}

// ---- recipe prediction ----

void QualityControlEx::predictReflectance(const QVector<tx::colorant> &colorants,
                                          QVector<tx::letdown> &mixture,
                                          const tx::ksFactor &factor, bool applyFactor,
                                          const QVector<double> &coefficients)
{
    // A refused prediction leaves the mixture as it was. Otherwise the result comes back in the
    // mixture itself, whose element 0 predictSample() then evaluates.
    if (!predictionFits(colorants, mixture, coefficients))
        return;
    tx::predictReflectance(colorants.constData(), mixture.data(), int(colorants.size()), factor,
                           applyFactor, coefficients.constData());
}

void QualityControlEx::evaluateMixture(tx::sample &sample, tx::sample &standard,
                                       const QVector<tx::letdown> &mixture) const
{
    if (mixture.isEmpty()) {
        qWarning("letdowns is null");
        return;
    }
    // The standard passed in counts only while the model has one of its own; otherwise it is
    // ignored and no comparison is made.
    tx::evaluateMixture(sample, hasStandarSample() ? &standard : nullptr, mixture.at(0), w1(),
                        w2(), w3(), cieSystem(), cieDiff());
}

tx::sample QualityControlEx::predictSample(const QVector<tx::colorant> &colorants,
                                           QVector<tx::letdown> &mixture,
                                           const tx::ksFactor &factor,
                                           const QVector<double> &coefficients)
{
    tx::sample record;
    record.flag_spec = 1;
    // Checked here as well as in predictReflectance(), which returns nothing to show a refusal:
    // without this test an empty mixture would reach at(0) below. A refused call returns a record
    // with only flag_spec set.
    if (!predictionFits(colorants, mixture, coefficients))
        return record;
    // The factor is handed over but switched off by the false; corrections switch it through
    // applyFactor in recipeCorrection().
    predictReflectance(colorants, mixture, factor, false, coefficients);
    tx::sample *standard = hasStandarSample() ? &m_standarSamples[0].sample() : nullptr;
    tx::evaluateMixture(record, standard, mixture.at(0), w1(), w2(), w3(), cieSystem(),
                        cieDiff());
    return record;
}

void QualityControlEx::matchByCoordinates(tx::sample &out, double &dE, double &meta,
                                          QVector<double> &amounts,
                                          const QVector<tx::colorant> &colorants,
                                          QVector<tx::letdown> &mixture,
                                          const tx::ksFactor &factor,
                                          const QVector<double> &coefficients) const
{
    // Sized before the check, so the caller gets one amount for each mixture element even when the
    // recipe is refused. The match writes through amounts.data() and could not enlarge the vector
    // itself.
    amounts.resize(mixture.size());
    // On refusal only dE and meta are handed on; out keeps what the caller put in it.
    if (!recipeFits(colorants, mixture, coefficients))
        return tx::refuseRecipe(dE, meta);
    tx::RecipeWorkspace workspace;
    // The recipe and the snapshot are temporaries that live until the call returns, which is long
    // enough because the match runs to its end here.
    tx::matchByCoordinates(out, dE, meta, amounts.data(),
                           recipeOf(colorants, mixture, factor, coefficients), snapshot(),
                           workspace);
}

// Follows matchByCoordinates() step by step with another match function. The two corrections below
// share the same resize and check, so a change to these steps belongs in all four.
void QualityControlEx::matchByCurve(tx::sample &out, double &dE, double &meta,
                                    QVector<double> &amounts,
                                    const QVector<tx::colorant> &colorants,
                                    QVector<tx::letdown> &mixture, const tx::ksFactor &factor,
                                    const QVector<double> &coefficients) const
{
    amounts.resize(mixture.size());
    if (!recipeFits(colorants, mixture, coefficients))
        return tx::refuseRecipe(dE, meta);
    tx::RecipeWorkspace workspace;
    tx::matchByCurve(out, dE, meta, amounts.data(),
                     recipeOf(colorants, mixture, factor, coefficients), snapshot(), workspace);
}

void QualityControlEx::correctByCoordinates(tx::sample &out, double &dE, double &meta,
                                            QVector<double> &amounts,
                                            const QVector<tx::colorant> &colorants,
                                            QVector<tx::letdown> &mixture,
                                            const tx::ksFactor &factor,
                                            const QVector<double> &coefficients, int count,
                                            double remaining)
{
    amounts.resize(mixture.size());
    if (!recipeFits(colorants, mixture, coefficients))
        return tx::refuseRecipe(dE, meta);
    tx::RecipeWorkspace workspace;
    // The correction may point straight at the correction target and at the last sample, so
    // neither m_correctionTarget nor m_samples may be changed until this call returns.
    tx::correctByCoordinates(out, dE, meta, amounts.data(),
                             recipeOf(colorants, mixture, factor, coefficients),
                             recipeCorrection(count, remaining), snapshot(), workspace);
}

void QualityControlEx::correctByCurve(tx::sample &out, double &dE, double &meta,
                                      QVector<double> &amounts,
                                      const QVector<tx::colorant> &colorants,
                                      QVector<tx::letdown> &mixture, const tx::ksFactor &factor,
                                      const QVector<double> &coefficients, int count,
                                      double remaining)
{
    amounts.resize(mixture.size());
    if (!recipeFits(colorants, mixture, coefficients))
        return tx::refuseRecipe(dE, meta);
    tx::RecipeWorkspace workspace;
    tx::correctByCurve(out, dE, meta, amounts.data(),
                       recipeOf(colorants, mixture, factor, coefficients),
                       recipeCorrection(count, remaining), snapshot(), workspace);
}

// Expert correction aims at the correction target and compares the last sample with it.
tx::RecipeCorrection QualityControlEx::recipeCorrection(int count, double remaining)
{
    // Outside expert correction target and compared keep their defaults.
    tx::RecipeCorrection correction;
    correction.count = count;
    correction.remaining = remaining;
    correction.applyFactor = m_correctionMode;
    if (m_expertCorrection) {
        correction.target = &m_correctionTarget.sample();
        // last() needs a sample to return. The pointer goes to the element in the live list and is
        // invalid once the list grows or shrinks.
        if (!m_samples.isEmpty())
            correction.compared = &m_samples.last().sample();
    }
    return correction;
}

void QualityControlEx::setSampleOrigin(int index, int origin)
{
    // The index counts samples only, unlike the rows of deleteSample(), where a standard takes row
    // 0. An index out of range is ignored, and no signal is sent.
    if (index >= 0 && index < m_samples.size())
        m_samples[index].setOrigin(origin);
}

// ---- settings ----

int QualityControlEx::cieSystem()
{
    // The getters of this group keep nothing: each call reads the setting again, so a change takes
    // effect at the next call. A value that cannot be converted gives 0.
    return tx::readSetting(tx::Setting::CieSystem).toInt();
}

int QualityControlEx::cieDiff()
{
    return tx::readSetting(tx::Setting::CieDiff).toInt();
}

double QualityControlEx::matchColorDE()
{
    return tx::readSetting(tx::Setting::MatchColorDE).toDouble();
}

int QualityControlEx::matchColorIteration()
{
    return tx::readSetting(tx::Setting::MatchColorIteration).toInt();
}

double QualityControlEx::quantityForFormulation()
{
    return tx::readSetting(tx::Setting::QuantityForFormulation).toDouble();
}

double QualityControlEx::maximumQuantityToAdd()
{
    return tx::readSetting(tx::Setting::MaximumQuantityToAdd).toDouble();
}

// ---- numerics ----

void QualityControlEx::splineSecondDerivatives(int n, const double *x, const double *y,
                                               double *m, double *h)
{
    tx::splineSecondDerivatives(n, x, y, m, h);
}

void QualityControlEx::dumpValues(QVector<double> values)
{
    for (double value : values)
        qDebug() << value;
}

// ---- slots of the quality-control list ----

void QualityControlEx::setStandarSample(const SampleEx &entry)
{
    // The whole list is replaced, which keeps it at a single standard.
    m_standarSamples = {entry};
    recalculate();
    emit standarSampleChanged();
}

// With a standard the chosen sample is copied over it and stays a sample; without one it
// moves out of the samples.
void QualityControlEx::setStandarSample(int row)
{
    if (hasStandarSample()) {
        // With a standard, row 0 is the standard and the samples start at row 1. For 3 samples the
        // valid rows are 1 to 3, and row 2 means m_samples[1]; row 0 would copy the standard onto
        // itself and is refused.
        if (row < 1 || row > m_samples.size())
            return;
        m_standarSamples[0] = m_samples.at(row - 1);
    } else {
        if (row < 0 || row >= m_samples.size())
            return;
        // takeAt() closes the gap. From samples A, B, C, row 1 makes B the standard, which then
        // takes row 0, with A and C at rows 1 and 2.
        m_standarSamples = {m_samples.takeAt(row)};
    }
    recalculate();
    emit sampleChanged();
}

void QualityControlEx::deleteStandarSample()
{
    m_standarSamples.clear();
    recalculate();
    emit standarSampleChanged();
}

void QualityControlEx::addSample(const SampleEx &entry)
{
    // The new sample gets its values from the pass over the whole list, so adding many of them
    // belongs in addSamples().
    m_samples.append(entry);
    recalculate();
    emit sampleChanged();
}

void QualityControlEx::addSample(const KeyboardEx &entry)
{
    addSample(sampleFromKeyboard(entry));
    qDebug() << entry;
}

void QualityControlEx::addSamples(const QVector<SampleEx> &entries)
{
    if (entries.isEmpty())
        return;
    // One recalculation and one signal serve the whole batch. Adding 100 samples singly to an
    // empty list would evaluate 1 + 2 + ... + 100 = 5050 samples instead of 100.
    m_samples.append(entries);
    recalculate();
    emit sampleChanged();
}

void QualityControlEx::addSamples(const QVector<KeyboardEx> &entries)
{
    if (entries.isEmpty())
        return;
    m_samples.reserve(m_samples.size() + entries.size());
    for (const KeyboardEx &entry : entries)
        m_samples.append(sampleFromKeyboard(entry));
    recalculate();
    emit sampleChanged();
    for (const KeyboardEx &entry : entries)
        qDebug() << entry;
}

void QualityControlEx::deleteSample(int row)
{
    // Rows count as in setStandarSample(row). With a standard and 2 samples, row 2 removes
    // m_samples[1] and row 3 does nothing. Removing the standard moves the samples up, so the
    // first one is then row 0.
    if (hasStandarSample() && row == 0)
        m_standarSamples.clear();
    else if (hasStandarSample() && row >= 1 && row <= m_samples.size())
        m_samples.remove(row - 1);
    else if (!hasStandarSample() && row >= 0 && row < m_samples.size())
        m_samples.remove(row);
    else
        return;
    recalculate();
    emit sampleChanged();
}

void QualityControlEx::setRowVisible(int row, bool visible)
{
    // Stays null when the row names no entry; the row numbering is that of deleteSample().
    SampleEx *entry = nullptr;
    if (hasStandarSample() && row == 0)
        entry = &m_standarSamples.first();
    else if (hasStandarSample() && row >= 1 && row <= m_samples.size())
        entry = &m_samples[row - 1];
    else if (!hasStandarSample() && row >= 0 && row < m_samples.size())
        entry = &m_samples[row];
    if (!entry)
        return;
    // Only the flag changes, so there is no recalculation, and a signal of its own tells views
    // that the values are the same.
    entry->sample().visible = visible ? 1 : 0;
    emit visibleChanged();
}

void QualityControlEx::updateIlluminant()
{
    // Has to come before the recalculation, which would otherwise use the previous illuminants.
    m_illuminants.update();
    recalculate();
    emit sampleChanged();
}

void QualityControlEx::setCheckedId(int id)
{
    // The id is not compared with the old one: setting the same id again also recalculates and
    // emits.
    m_checkedId = id;
    updateIlluminant();
}

void QualityControlEx::emitSampleChanged()
{
    // Nothing is recalculated here, so the values must already be current.
    emit sampleChanged();
}

SampleEx QualityControlEx::sampleFromKeyboard(const KeyboardEx &entry) const
{
    tx::sample record;
    record.visible = 1;
    const QVector<double> values = entry.values();
    // The limit for the entry's type keeps a long list from being copied past the end of the
    // record's fixed arrays. A shorter list fills only the first places.
    const int count = std::min<int>(values.size(), KeyboardEx::maximumValueCount(entry.type()));
    if (entry.type() == KeyboardEx::Reflectances) {
        record.flag_spec = 1;
        std::copy_n(values.constBegin(), count, record.reflectance);
    } else {
        // Makes recalculate() keep the X, Y, Z derived below instead of computing them from a
        // spectrum that was never given.
        record.flag_spec = 0;
        std::copy_n(values.constBegin(), count, record.res1);
        // Reads the coordinates just stored in res1, in the colour system set now. A later change
        // of system recomputes coordinates from X, Y, Z and does not read the typed numbers in a
        // new sense.
        typedCoordinatesToXYZ(record);
    }
    return SampleEx(entry.name(), record, OriginNone);
}

// Typed coordinates say nothing about the colour under the other illuminants; each
// illuminant gets the colour with those coordinates relative to its own white point.
void QualityControlEx::typedCoordinatesToXYZ(tx::sample &record) const
{
    const int system = cieSystem();
    const tx::illuminant *tables[3] = {w1(), w2(), w3()};
    // Row k receives the result for tables[k], so both arrays must keep the same order.
    double *targets[3][3] = {{&record.X1, &record.Y1, &record.Z1},
                             {&record.X2, &record.Y2, &record.Z2},
                             {&record.X3, &record.Y3, &record.Z3}};
    for (int k = 0; k < 3; ++k) {
        // The conversion leaves its result in X1, Y1, Z1 whatever the illuminant, so each round
        // works on a copy. For k = 1 the copy is converted with w2() and its X1 goes to record.X2;
        // converting the record itself would overwrite the values of the first illuminant.
        tx::sample converted = record;
        coordinatesToXYZ(&converted, tables[k], system);
        *targets[k][0] = converted.X1;
        *targets[k][1] = converted.Y1;
        *targets[k][2] = converted.Z1;
    }
}

// ---- letdown record history ----

void QualityControlEx::pushRecord()
{
    // Empty letdowns are not recorded, but the temporary samples are removed in either case.
    if (!m_letdowns.isEmpty()) {
        // At 11 records the oldest goes first: 11 becomes 10, the append makes it 11 again and the
        // index ends at 10.
        if (m_recordHistory.size() >= historyCapacity)
            m_recordHistory.removeFirst();
        // Appended at the end even when an older record is loaded; the later ones are kept. With
        // record 2 of indexes 0 to 4 loaded, the new one gets index 5 and becomes the current one.
        m_recordHistory.append(deepCopy(m_letdowns));
        m_historyIndex = m_recordHistory.size() - 1;
        emit prenextFlagChanged(m_recordHistory.size() > 1, false);
    }
    // Backwards, so that a removal shifts only samples already looked at.
    for (int i = m_samples.size() - 1; i >= 0; --i) {
        if (m_samples.at(i).temporary)
            m_samples.remove(i);
    }
    emit sampleChanged();
}

void QualityControlEx::nextRecord()
{
    // Loads nothing at the newest record or in an empty history, where the index is -1 and size()
    // - 1 is -1 too. The signals below are sent even then.
    if (m_historyIndex < m_recordHistory.size() - 1)
        loadRecord(m_historyIndex + 1);
    reportRecordButtons();
    emit updateKSCurve();
}

void QualityControlEx::preRecord()
{
    if (m_historyIndex > 0)
        loadRecord(m_historyIndex - 1);
    reportRecordButtons();
    emit updateKSCurve();
}

void QualityControlEx::clearRecordHistory()
{
    // The current letdowns stay as they are; only the way back to earlier states is lost.
    m_recordHistory.clear();
    m_historyIndex = -1;
    emit prenextFlagChanged(false, false);
}

void QualityControlEx::loadRecord(int index)
{
    // Copied again on the way out, so that edits to the loaded letdowns do not change the stored
    // record. The index must be valid; nextRecord() and preRecord() check it.
    m_letdowns = deepCopy(m_recordHistory.at(index));
    m_historyIndex = index;
}

void QualityControlEx::reportRecordButtons()
{
    const int count = m_recordHistory.size();
    // Without a record, or with a single one, there is nowhere to step and no signal is sent.
    // Index 0 of 2 records reports false, true; index 10 of 11 reports true, false.
    if (m_historyIndex < 0 || (m_historyIndex == 0 && count < 2))
        return;
    emit prenextFlagChanged(m_historyIndex > 0, m_historyIndex < count - 1);
}

} // namespace kq
