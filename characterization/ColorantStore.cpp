/*
 * Writes a colorant with its letdowns to the database and reads them back into calculation
 * records, and also builds letdowns, samples and mix components from stored rows. A save checks
 * the whole set first, then stores the colorant, which settles the numero, and then the letdowns
 * that refer to it. A load goes from the colorant row to its coefficients and on to the letdowns
 * with their KS rows, asking after these reads whether the database failed, since a missing row is
 * a normal result. Nothing is kept here between calls; the shared state is the one database
 * object.
 */
#include "ColorantStore.h"

#include "CharacterizationCalculation.h"
#include "LetdownKS.h"
#include "StoredValueCheck.h"
#include "TxSql.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace {

const QString matieres = QStringLiteral("MATIERES");
const QString formules = QStringLiteral("FORMULES");
const QString spectres = QStringLiteral("SPECTRES");

// The columns of a stored letdown row the load reads, the bands last.
enum LetdownColumn { NumeroColumn, NameColumn, ConcentrationColumn, MixColumn, SpectralFileColumn,
                     // The order must match the names in letdownColumns(), because the load
                     // indexes the result with these values. FirstBandColumn is the position right
                     // after the last fixed name, and a band's number is added to it.
                     SpectrumNumeroColumn, FirstBandColumn };

QStringList letdownColumns()
{
    // A column added here needs its enumerator at the same place before FirstBandColumn, or the
    // values after it are read from the wrong column.
    QStringList columns{"numero", "nom", "concentration1", "numMatiere2", "spectresFichier", "spectresNumero"};
    for (int band = 0; band < tx::bandCount; ++band)
        columns << QStringLiteral("ref%1").arg(tx::wavelengthOf(band));
    return columns;
}

// K, S and their use flags, band after band within each group.
QStringList ksColumns()
{
    // The column of a band is group * tx::bandCount + band, with the groups K, S, K flags and S
    // flags numbered 0 to 3. loadKS relies on this layout.
    QStringList columns;
    for (const char *pattern : {"K_%1", "S_%1", "K_%1_OK", "S_%1_OK"}) {
        for (int band = 0; band < tx::bandCount; ++band)
            columns << QString::fromLatin1(pattern).arg(tx::wavelengthOf(band));
    }
    return columns;
}

kq::TxSql &database()
{
    return kq::TxSql::instance();
}

// A read that found the database busy or locked; an empty one is no failure.
bool readFailed()
{
    return !database().passingFailure().isEmpty();
}

void setAllFlags(tx::letdown &record)
{
    std::fill(std::begin(record.flag_use_K), std::end(record.flag_use_K), 1);
    std::fill(std::begin(record.flag_use_S), std::end(record.flag_use_S), 1);
}

void checkCoefficients(kq::StoredValueCheck &check, const QString &table, const double *coefficients)
{
    // The coefficients lie in three blocks of tx::bandCount, one for each power, so power 2 starts
    // at tx::bandCount. The last arg puts a literal %1 back into the name: coefk and power 1 give
    // coefk1_%1, which leaves a place for the band.
    for (int power = 1; power <= 3; ++power)
        check.bands(QStringLiteral("%1%2_%3").arg(table).arg(power).arg(QStringLiteral("%1")),
                    coefficients + (power - 1) * tx::bandCount, kq::storedRange::coefficient);
}

} // namespace

// Saving ----------------------------------------------------------------------------------

ColorantStore::Saved ColorantStore::save(const ColorantWorkingSet &set, int &numero, QString *error)
{
    // The check comes before the transaction, so a refused set leaves the database and the
    // caller's numero untouched.
    const QString refused = refusal(set);
    if (!refused.isEmpty()) {
        qWarning().noquote() << "colorant not stored:" << refused;
        if (error)
            *error = refused;
        return Saved::Refused;
    }
    // A local copy takes the new number, because the transaction can still fail after saveColorant
    // has chosen one. The caller's numero changes only after success.
    int stored = set.identity.numero();
    // saveColorant must run first: it may replace a number below 1, and saveLetdowns links its
    // rows to the result through the shared variable.
    if (!database().quietTransaction([&]() { return saveColorant(set, stored) && saveLetdowns(set, stored); }, error))
        return Saved::Failed;
    numero = stored;
    return Saved::Stored;
}

QString ColorantStore::refusal(const ColorantWorkingSet &set)
{
    kq::StoredValueCheck check;
    check.name(tr("colorant name"), set.identity.name());
    check.name(tr("colorant file"), set.identity.file());
    check.value(QStringLiteral("K1"), set.k1, kq::storedRange::surfaceReflection);
    check.value(QStringLiteral("prix"), set.price, kq::storedRange::price);
    checkCoefficients(check, QStringLiteral("coefk"), set.coefficients.coefK);
    checkCoefficients(check, QStringLiteral("coefs"), set.coefficients.coefS);
    // The loop ends at the first letdown with a failed check, so a large set is not searched
    // further once it is refused.
    for (int i = 0; i < set.letdowns.size() && check.passed(); ++i) {
        const tx::letdown &letdown = set.letdowns[i];
        // Both places are filled in one call, which keeps the inserted %1 open for the column
        // name. For a letdown named Blue, the text becomes "%1 of the letdown Blue" and then
        // "concentration1 of the letdown Blue".
        const QString field = tr("%1 of the letdown %2").arg(QStringLiteral("%1"), set.letdownIdentities.value(i).name());
        check.value(field.arg(QStringLiteral("concentration1")), letdown.cc, kq::storedRange::letdownConcentration);
        check.bands(field.arg(QStringLiteral("ref%1")), letdown.reflectance, kq::storedRange::reflectancePercent, 100.0);
        check.bands(field.arg(QStringLiteral("K_%1")), letdown.K, kq::storedRange::coefficient);
        check.bands(field.arg(QStringLiteral("S_%1")), letdown.S, kq::storedRange::coefficient);
    }
    return check.error();
}

bool ColorantStore::saveColorant(const ColorantWorkingSet &set, int &numero)
{
    QElapsedTimer timer;
    timer.start();
    kq::ColorantIdentity stored = set.identity;
    // A new colorant is numbered inside the transaction that also stores its rows. If the highest
    // number in the file is 41, it becomes 42; an identity that already has a number keeps it.
    if (stored.numero() < 1) {
        int highest = 0;
        if (!database().highestNumero(matieres, stored.file(), highest))
            return false;
        stored.setNumero(highest + 1);
    }
    numero = stored.numero();
    const tx::colorant &colorant = set.coefficients;
    // The three rows share file and numero, which is how the load finds the coefficients again.
    // The chain stops at the first row that cannot be stored.
    const bool done =
        database().storeColorantRow(stored, set.k1, set.price, set.nature)
        && database().storeCoefficientRow(QStringLiteral("COEFK"), stored.file(), numero, colorant.coefK, colorant.typek)
        && database().storeCoefficientRow(QStringLiteral("COEFS"), stored.file(), numero, colorant.coefS, colorant.typeS);
    qDebug() << "SaveColorant time:" << timer.elapsed() << "ms";
    return done;
}

// The colorant's letdown rows are rewritten in order; further letdowns get new rows numbered
// after every row of the file, recipes included, and rows left over go with their KS rows.
bool ColorantStore::saveLetdowns(const ColorantWorkingSet &set, int numero)
{
    QElapsedTimer timer;
    timer.start();
    const QString file = set.identity.file();
    // Taken once before the loop, so the letdown rows of one save carry the same time.
    const QString savedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'T' hh:mm:ss:zzz"));
    int highest = 0;
    QVector<kq::StoredRecord> existing;
    // The highest number covers the whole file, while the existing rows are those of this
    // colorant. Numbering from the colorant's own rows could hit a number used by another row of
    // the file.
    if (!database().highestNumero(formules, file, highest) || !database().letdownRows(file, numero, existing))
        return false;
    for (int i = 0; i < set.letdowns.size(); ++i) {
        // Past the end value() gives an empty record, which then gets the file and the next
        // number. With existing rows 4, 5 and 9 and a highest number of 12, five letdowns go to 4,
        // 5, 9, 13 and 14.
        kq::StoredRecord record = existing.value(i);
        if (i >= existing.size()) {
            record.file = file;
            record.numero = ++highest;
        }
        // The KS row is stored under the letdown row's own number, not the colorant's, and loadKS
        // looks it up the same way.
        if (!database().storeLetdownKS(file, record.numero, set.letdowns[i])
            || !database().storeLetdownRow(letdownRow(set, i, record, numero, savedAt), set.letdowns[i])) {
            return false;
        }
    }
    // Runs only when the set has shrunk: with three existing rows and two letdowns, the row at
    // index 2 goes. An empty set removes all of the colorant's letdown rows.
    for (int surplus = existing.size() - 1; surplus >= set.letdowns.size(); --surplus) {
        if (!database().removeLetdownRow(existing[surplus]))
            return false;
    }
    qDebug() << "saveLetDown time:" << timer.elapsed() << "ms";
    return true;
}

kq::LetdownRow ColorantStore::letdownRow(const ColorantWorkingSet &set, int letdown, const kq::StoredRecord &record,
                                         int colorantNumero, const QString &savedAt)
{
    // value() gives a default identity or source when a list is shorter than the letdowns, so
    // uneven lists do not cause an index out of range.
    const kq::ColorantIdentity curve = set.letdownIdentities.value(letdown);
    const kq::LetdownSource origin = set.letdownOrigins.value(letdown);
    kq::LetdownRow row;
    row.record = record;
    // A reused record still has its old name, so the current one replaces it, while its file and
    // number stay.
    row.record.name = curve.name();
    row.colorantNumero = colorantNumero;
    row.mixNumero = curve.mixNumero();
    row.spectralFile = origin.first;
    row.spectrumNumero = origin.second;
    row.savedAt = savedAt;
    return row;
}

// Loading ---------------------------------------------------------------------------------

bool ColorantStore::load(const QString &file, int numero, const QVector<double> &saunderson,
                         tx::colorant &coefficients, StoredColorant &stored)
{
    // Clears what the caller passed in, so an early return cannot leave letdowns or a price of
    // another colorant.
    stored = StoredColorant();
    QVector<QList<QVariant>> row;
    // The result holds one list per requested column, in the order asked for: row[0] is the price
    // and row[1] the nature. They may be read only when a row was found.
    stored.hasColorantRow = database().colorantRecord(file, numero, {"prix", "nature"}, row);
    if (readFailed())
        return false;
    if (stored.hasColorantRow) {
        stored.price = row[0].first().toDouble();
        stored.nature = row[1].first().toInt();
        loadCoefficients(QStringLiteral("COEFK"), file, numero, coefficients.coefK, coefficients.typek);
        if (readFailed())
            return false;
        loadCoefficients(QStringLiteral("COEFS"), file, numero, coefficients.coefS, coefficients.typeS);
        if (readFailed())
            return false;
    }
    // Reached without a colorant row too, so letdowns stored under this number are still loaded.
    return loadLetdowns(file, numero, saunderson, stored.letdowns);
}

void ColorantStore::loadCoefficients(const QString &table, const QString &file, int numero, double *coefficients,
                                     char *types)
{
    QVector<double> fitTypes;
    QVector<double> first;
    QVector<double> second;
    QVector<double> third;
    database().coefficients(table, file, numero, fitTypes, first, second, third);
    tx::takeStoredCoefficients(coefficients, types, fitTypes, first, second, third);
}

bool ColorantStore::loadLetdowns(const QString &file, int numero, const QVector<double> &saunderson,
                                 QVector<StoredLetdown> &letdowns)
{
    QVector<QList<QVariant>> rows;
    // No records and no failure means a colorant without letdowns, which counts as a successful
    // load with an empty list.
    if (!database().letdownRecords(file, numero, letdownColumns(), rows))
        return !readFailed();
    // The result is ordered by column first and row second, so the number of letdowns is the
    // length of one column.
    for (int row = 0; row < rows[NumeroColumn].size(); ++row) {
        QVector<double> percent;
        for (int band = 0; band < tx::bandCount; ++band)
            percent << rows[FirstBandColumn + band][row].toDouble();
        qDebug() << percent;
        StoredLetdown stored;
        // The spectrum makes the basic record, and the concentration and the KS row are then laid
        // over it. The coefficients go in as a bare pointer without a length, so the caller must
        // supply all five.
        tx::letdownFromSpectrum(stored.letdown, percent, saunderson.constData());
        stored.letdown.cc = rows[ConcentrationColumn][row].toDouble();
        loadKS(file, rows[NumeroColumn][row].toInt(), stored.letdown);
        // Asked before the letdown is appended, so one whose KS row could not be read does not
        // enter the list with flags set as if it had no such row.
        if (readFailed())
            return false;
        stored.identity.clear();
        stored.identity.setName(rows[NameColumn][row].toString());
        stored.identity.setMixNumero(rows[MixColumn][row].toInt());
        stored.source = kq::LetdownSource(rows[SpectralFileColumn][row].toString(), rows[SpectrumNumeroColumn][row].toInt());
        letdowns << stored;
    }
    return true;
}

// Without its KS row a letdown keeps K and S as they were and uses every band.
void ColorantStore::loadKS(const QString &file, int numero, tx::letdown &letdown)
{
    QVector<QList<QVariant>> row;
    if (!database().ksRecord(file, numero, ksColumns(), row)) {
        setAllFlags(letdown);
        return;
    }
    // For band 2 the four values sit at 2, tx::bandCount + 2, 2 * tx::bandCount + 2 and 3 *
    // tx::bandCount + 2. Flags are reduced to 0 or 1: a stored 2 becomes 1, and a null or negative
    // value becomes 0.
    for (int band = 0; band < tx::bandCount; ++band) {
        letdown.K[band] = row[band].first().toDouble();
        letdown.S[band] = row[tx::bandCount + band].first().toDouble();
        letdown.flag_use_K[band] = row[2 * tx::bandCount + band].first().toInt() > 0 ? 1 : 0;
        letdown.flag_use_S[band] = row[3 * tx::bandCount + band].first().toInt() > 0 ? 1 : 0;
    }
}

QVector<kq::SampleEx> ColorantStore::sourceSpectra(const QVector<kq::LetdownSource> &sources)
{
    qDebug() << ".....................................";
    QVector<kq::SampleEx> spectra;
    for (const kq::LetdownSource &source : sources) {
        const QVector<double> stored = database().reflectanceByNumero(spectres, source.first, source.second);
        // The copy below reads tx::bandCount values, so a shorter or empty spectrum must be
        // skipped first. Because of such gaps, the result can be shorter than sources and its
        // indexes need not match.
        if (stored.size() < tx::bandCount)
            continue;
        qDebug() << stored.mid(0, tx::bandCount);
        tx::sample spectrum;
        std::copy(stored.cbegin(), stored.cbegin() + tx::bandCount, spectrum.reflectance);
        spectrum.flag_spec = 1;
        spectrum.visible = 1;
        spectra << kq::SampleEx(source.first, spectrum, kq::OriginNone);
    }
    return spectra;
}

bool ColorantStore::letdownFromStoredSpectrum(const QString &spectralFile, int numero,
                                              const QVector<double> &saunderson, tx::letdown &letdown)
{
    const QVector<double> stored = database().reflectanceByNumero(spectres, spectralFile, numero);
    return tx::letdownFromSpectrum(letdown, stored, saunderson.constData());
}

void ColorantStore::addMixComponents(const QString &file, QVector<tx::letdown> &letdowns,
                                     const QVector<kq::ColorantIdentity> &identities)
{
    // Reused from letdown to letdown: a band whose stored fit type is unknown keeps what the
    // letdown before left there.
    tx::colorant mixed;
    tx::letdown scratch;
    // A letdown beyond the shorter list has no colorant to mix and stays as it is.
    const int count = std::min(letdowns.size(), identities.size());
    for (int i = 0; i < count; ++i) {
        if (readMixedColorant(file, identities.at(i).mixNumero(), mixed))
            tx::mixComponent(letdowns[i], mixed, scratch);
    }
}

// Both rows are needed.
bool ColorantStore::readMixedColorant(const QString &file, int numero, tx::colorant &mixed)
{
    QVector<double> flags, first, second, third;
    database().coefficients(QStringLiteral("COEFK"), file, numero, flags, first, second, third);
    // Without usable K coefficients the S row is not read. If only the S row is lacking, mixed
    // already holds the new K values, but the caller does no mixing with them.
    if (!tx::takeStoredCoefficients(mixed.coefK, mixed.typek, flags, first, second, third))
        return false;
    database().coefficients(QStringLiteral("COEFS"), file, numero, flags, first, second, third);
    return tx::takeStoredCoefficients(mixed.coefS, mixed.typeS, flags, first, second, third);
}

bool ColorantStore::lowestReflectance(const QString &spectralFile, const QStringList &names, double &lowest)
{
    // The starting value gives way to any lower reflectance: spectra with minima 12.5 and 4.2 give
    // 4.2. With no names, the result is 1000 and true.
    double found = 1000;
    for (const QString &name : names) {
        const QVector<double> stored = database().reflectance(spectres, spectralFile, name);
        if (stored.size() < tx::bandCount)
            return false;
        found = std::min(found, *std::min_element(stored.cbegin(), stored.cbegin() + tx::bandCount));
    }
    // Written only after all spectra were complete, so a false return leaves the caller's value
    // unchanged.
    lowest = found;
    return true;
}
