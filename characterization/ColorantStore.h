#pragma once

#include "ColorantIdentity.h"
#include "QualityControlEx.h"
#include "Records.h"
#include "SampleEx.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

namespace kq {
struct LetdownRow;
struct StoredRecord;
} // namespace kq

// What the characterization window saves of a colorant: the colorant, its coefficients and
// the letdowns of the working set. Entry i of the three letdown lists belongs to letdown i;
// a letdown without an identity or an origin is stored without a name, colorant to mix or
// source.
struct ColorantWorkingSet
{
    kq::ColorantIdentity identity; // file, name and MATIERES numero (below 1 for a new colorant)
    tx::colorant coefficients;
    double k1 = 0.0;
    double price = 0.0;
    int nature = 0; // 1 white, 2 black, 0 other
    QVector<tx::letdown> letdowns;
    QVector<kq::ColorantIdentity> letdownIdentities;
    QVector<kq::LetdownSource> letdownOrigins;
};

// One stored letdown as the load gives it back: its record (concentration, reflectance with
// the internal reflectance computed, K, S and use flags), its name and colorant to mix, and
// the spectrum it was made from.
struct StoredLetdown
{
    tx::letdown letdown;
    kq::ColorantIdentity identity;
    kq::LetdownSource source;
};

struct StoredColorant
{
    bool hasColorantRow = false; // price and nature are read only with it
    double price = 0.0;
    int nature = 0;
    QVector<StoredLetdown> letdowns; // in numero order
};

// The mapping between a characterization's working set and the rows of the colour database:
// MATIERES, COEFK and COEFS for the colorant, FORMULES letdown rows (estCoupage 1, fichier =
// fichMatiere = the colorant file, numMatiere1 = the colorant) and a KS row per letdown.
class ColorantStore
{
    Q_DECLARE_TR_FUNCTIONS(ColorantStore)

public:
    enum class Saved { Stored, Refused, Failed };

    // All tables or none, in one transaction. The colorant's rows are written in place when
    // numero (the identity's) is 1 or more; a new colorant takes the file's highest number + 1,
    // written into numero only once the database has committed. Its letdown rows are
    // rewritten in order, further letdowns get rows numbered after every row of the file, and
    // rows left over go with their KS rows. Refused before any statement, with the field named
    // in error: a blank colorant name or file, a NUL in one, a value that is not finite or
    // outside its range (StoredValueCheck). Failed: the database's reason in error.
    static Saved save(const ColorantWorkingSet &set, int &numero, QString *error);

    // The colorant numero of file: its MATIERES row, its K and S coefficients into
    // coefficients (a band's coefficient that its fit type does not use keeps its value),
    // its letdowns with their KS rows (a letdown without one uses every band and keeps K and S
    // 0), the internal reflectances from saunderson (K1, ka2, kb2, kc2, kd2). False when the
    // database could not be read (kq::TxSql::passingFailure tells why); what was read stays.
    static bool load(const QString &file, int numero, const QVector<double> &saunderson,
                     tx::colorant &coefficients, StoredColorant &stored);

    // The stored spectra the letdowns were made from, named after their spectral file; a
    // source without its spectrum is passed over.
    static QVector<kq::SampleEx> sourceSpectra(const QVector<kq::LetdownSource> &sources);

    // A letdown from the stored spectrum numero of the spectral file, its internal reflectance
    // from saunderson; false without a complete spectrum.
    static bool letdownFromStoredSpectrum(const QString &spectralFile, int numero, const QVector<double> &saunderson,
                                          tx::letdown &letdown);
    // K_2 and S_2 of every letdown from the stored coefficients of its colorant to mix in the
    // colorant file; a letdown whose colorant to mix lacks either row keeps what it had.
    static void addMixComponents(const QString &file, QVector<tx::letdown> &letdowns,
                                 const QVector<kq::ColorantIdentity> &identities);
    // The lowest reflectance of the named spectra of the spectral file; false when one of
    // them has no complete stored spectrum.
    static bool lowestReflectance(const QString &spectralFile, const QStringList &names, double &lowest);

private:
    static QString refusal(const ColorantWorkingSet &set);
    static bool saveColorant(const ColorantWorkingSet &set, int &numero);
    static bool saveLetdowns(const ColorantWorkingSet &set, int numero);
    static kq::LetdownRow letdownRow(const ColorantWorkingSet &set, int letdown, const kq::StoredRecord &record,
                                     int colorantNumero, const QString &savedAt);
    static void loadCoefficients(const QString &table, const QString &file, int numero, double *coefficients,
                                 char *types);
    static bool loadLetdowns(const QString &file, int numero, const QVector<double> &saunderson,
                             QVector<StoredLetdown> &letdowns);
    static void loadKS(const QString &file, int numero, tx::letdown &letdown);
    static bool readMixedColorant(const QString &file, int numero, tx::colorant &mixed);
};
