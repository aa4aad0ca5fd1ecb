#pragma once

#include "Records.h"
#include "SampleEx.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;

namespace kq {

class ColorantIdentity;
struct CoefficientRows;
class FormulaComposition;
class FormulaEx;

// A stored record as the database windows list it. Names repeat and, after table edits, a
// (file, number) pair can too, so the row it was read from is what identifies it.
struct StoredRecord
{
    qint64 rowid = 0;
    QString file;
    int numero = 0;
    QString name;
};

// The rows a colorant removal took out of one table, every column with its value, in the
// order they were taken.
struct RemovedRows
{
    QString table;
    QList<QSqlRecord> rows;
};

// The program's one connection to the current colour database (Databases/<file> beside
// the program, chosen by Database/dbName in config.ini) and the queries every window runs.
// GUI thread only: a worker thread opens a connection of its own.
//
// A failed open, or a failed statement of a method that is not quiet, shows the database's
// message, saves the quality-control list and ends the program at once; the method never
// returns a half-read result. Every value reaches a statement as a bound parameter, and
// table and column names come from the schema alone: a name outside it runs no statement
// and gives the method's empty result.
class TxSql : public QObject
{
    Q_OBJECT

public:
    static TxSql &instance();
    ~TxSql() override;

    // Read queries.
    QStringList colorantFiles();
    QStringList colorantNames(const QString &file);
    QStringList spectralFiles();
    QStringList spectrumNames(const QString &file);
    QStringList files(const QString &table);
    QStringList names(const QString &table, const QString &file);
    void namesAndNumeros(const QString &table, const QString &file, QStringList &names,
                         QVector<int> &numeros);
    // Quiet, and never opens the connection; only "MATIERES" and "SPECTRES", letter case
    // compared.
    void fileContents(const QString &table, const QString &file, QStringList &files,
                      QStringList &names, QVector<int> &numeros, QVector<double> &k1s);
    // The spectrum of the last row of the file with that name; empty when there is none.
    QVector<double> reflectance(const QString &table, const QString &file, const QString &name);
    // K1 of the lowest-numbered colorant of the file; 0.001 without one.
    double firstK1(const QString &file);
    // ka2, kb2, kc2, kd2 of the first COEFK2 row with MODESOFT 0; empty without one.
    QVector<double> coefK2();
    // Appends one record per name, an all-zero one for a name the file does not hold.
    void colorants(const QString &file, const QStringList &names, QVector<tx::colorant> &colorants);
    // K and S of the named colorant at 1 - the letdown's concentration, into K_2 and S_2.
    void colorant(const QString &file, const QString &name, tx::letdown &letdown);

    // Write and generic queries.
    int nextNumero(const QString &table, const QString &file);
    int colorantNumero(const QString &file, const QString &name);
    // One FORMULES row, numbered on in the formula file. Refused, with nothing written and
    // the reason in error for the caller to show: more colorants than the row's ten columns,
    // or a quantity setting that is not above 0 (every concentration divides by it).
    bool saveFormula(const QString &colorantFile, const QString &formulaFile, const QString &name,
                     const FormulaEx &formula, QString *error = nullptr);
    int formulaColorantCount(const QString &file, int numero);
    // Quiet readers.
    void recordList(const QString &table, const QString &file, QVector<QString> &names,
                    QVector<int> &numeros);
    QVector<double> reflectanceByNumero(const QString &table, const QString &file, int numero);
    void allReflectances(const QString &table, const QString &file, QVector<QVector<double>> &spectra,
                         QVector<int> &numeros, QVector<QString> &names);
    void coefficients(const QString &table, const QString &file, int numero, QVector<double> &flags,
                      QVector<double> &c1, QVector<double> &c2, QVector<double> &c3);
    // Runs a statement built from schema names with its bound values; result gets one list
    // per requested column. False on failure (result untouched) or when no row came.
    bool selectColumns(const QString &statement, const QVariantList &values,
                       const QStringList &columns, QVector<QList<QVariant>> &result);
    void formulaComposition(const QString &file, const QString &name, FormulaComposition &composition);
    // type 0: the given samples into SPECTRES; type 1: the standard, once per entry, into
    // STANDARD. All rows or none.
    bool insertSamples(int type, const QVector<int> &rows, const QString &file);
    void insertColorant(int numero, const ColorantIdentity &identity, double k1, double price,
                        int nature);
    // The COEFK and the COEFS row of a colorant, both or neither.
    void insertCoefficients(int numero, const ColorantIdentity &identity, const tx::colorant &colorant);
    int rowCount(const QString &statement, const QVariantList &values = {});
    bool execute(const QString &statement, const QVariantList &values = {});

    // Records by row, for the database windows. The readers end the program on a failed
    // statement like the other readers; the writers run in one transaction, store all or
    // nothing and hand the database's error text back instead.
    QVector<StoredRecord> storedRecords(const QString &table, const QString &file);
    // The records of the file whose name matches an SQL LIKE pattern (% any run, _ one
    // character, ASCII letters in either case).
    QVector<StoredRecord> matchingRecords(const QString &table, const QString &file,
                                          const QString &pattern);
    // The spectrum of exactly that row; empty when the row is gone or now holds another file
    // or name.
    QVector<double> storedReflectance(const QString &table, const StoredRecord &record);
    // Every record of the file with its spectrum, in one statement.
    void storedSpectra(const QString &table, const QString &file, QVector<StoredRecord> &records,
                       QVector<QVector<double>> &spectra);
    // Spectrum and colorant composition of a FORMULES row; false when the row is gone.
    bool storedRecipe(const StoredRecord &record, QVector<double> &spectrum, Composition &composition);
    // The entries as new records of the file (SPECTRES or STANDARD), numbered on from the
    // file's highest number.
    bool storeSpectra(const QString &table, const QString &file, const QVector<SampleEx> &entries,
                      QString *error);
    enum class Removal { Removed, NotFound, Failed };
    // The first MATIERES row of that name in the file, its COEFK and COEFS rows, its letdowns
    // in FORMULES and their KS rows. removed gets what was taken, table by table.
    Removal removeColorant(const QString &file, const QString &name, QVector<RemovedRows> &removed,
                           QString *error);
    // Inserts the rows again, in the order given.
    bool restoreRows(const QVector<RemovedRows> &removed, QString *error);
    // K1 of every colorant of the file, all rows or none.
    bool storeFileK1(const QString &file, double k1, QString *error);

    // The connection: table models of other windows are built on it.
    QSqlDatabase database;

public slots:
    // Chooses the file from the settings and (re)opens the one registered connection.
    void open();
    void close();

signals:
    void updateDb();

private:
    enum class Failure { Ends, Quiet };

    TxSql();

    bool ensureOpen();
    // Prepares, binds and runs the statement. A failure is kept in m_lastFailure and, when
    // it Ends, ends the program.
    bool run(QSqlQuery &query, const QString &statement, const QVariantList &values,
             Failure failure = Failure::Ends);
    void endProgram(const QString &message);
    // Runs the writes in one transaction: all of them or, after a failure, none, and the
    // failure ends the program.
    bool inTransaction(const std::function<bool()> &writes);

    QStringList firstColumn(const QString &statement, const QVariantList &values);
    bool insertRow(const QString &table, const QStringList &columns, const QVariantList &values,
                   Failure failure);
    bool insertSpectrum(const QString &table, const QString &file, int numero, const QString &name,
                        const tx::sample &sample);
    bool readColorantNumbers(const QString &file, QHash<QString, int> &numbers);
    bool readCoefficients(const QString &table, const QString &file, CoefficientRows &rows);
    // Runs the writes in one transaction; after a failure nothing is stored and error gets
    // the database's text. The program goes on.
    bool quietTransaction(const std::function<bool()> &writes, QString *error);
    QVector<StoredRecord> readStoredRecords(const QString &statement, const QVariantList &values);
    // Deletes the rows the condition selects, last to first, and appends them to taken in
    // that order.
    bool takeRows(const QString &table, const QString &condition, const QVariantList &values,
                  QList<QSqlRecord> &taken);
    bool insertRecord(const QString &table, const QSqlRecord &row);

    QString m_lastFailure;
    QString m_lastError; // the database's text of the last failed statement
};

} // namespace kq
