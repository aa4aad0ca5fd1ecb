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
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlError;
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

// What a characterization stores in the FORMULES row of one letdown besides its reflectance
// and concentration. record names the row (rowid 0 for a new one) and holds the letdown's name.
struct LetdownRow
{
    StoredRecord record;
    int colorantNumero = 0;
    int mixNumero = 0;
    QString spectralFile;
    int spectrumNumero = 0;
    QString savedAt; // dateHeure
};

// One row of a corrected recipe as it is stored: the colorant's MATIERES numero and name and
// its share of the recipe.
struct CorrectedColorant
{
    int numero = 0;
    QString name;
    double fraction = 0.0;
};

// The program's one connection to the current colour database (Databases/<file> beside
// the program, chosen by Database/dbName in config.ini) and the queries every window runs.
// GUI thread only: a worker thread opens a connection of its own.
//
// A failed open, or a failed statement of a method that is not quiet, shows the database's
// message, saves the quality-control list and ends the program at once; the method never
// returns a half-read result. A database that another program holds (busy, locked), that is
// full or that refuses writes is no such failure: the method returns its empty result (false
// where it has a status, writers after a roll-back), and passingFailure() tells the window why. Every value reaches a statement as a bound parameter, and
// table and column names come from the schema alone: a name outside it runs no statement
// and gives the method's empty result.
//
// A database another program holds is waited for once per turn of the event loop: the
// statement that finds it held waits up to busyWaitMilliseconds, and every later statement
// of the same turn (the rest of the operation the window is running) fails at once. The
// object then watches the file and emits databaseReleased() once it can be read again, so
// that windows fill the lists they could not read. A connection that refused a write as
// read-only is closed, so that the next call opens the file afresh.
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
    // One FORMULES row, numbered on in the formula file, in one transaction. Refused, with
    // nothing written and the reason in error for the caller to show: more colorants than the
    // row's ten columns, a quantity setting that is not above 0 (every concentration divides
    // by it), a name or formula file that is blank or holds a NUL, a share outside 0 to 1 or a
    // reflectance outside 0 to 200 %. A database that passes (busy, full) gives its reason.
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
    // STANDARD. All rows or none; none, before any statement, for a blank file or entry name,
    // one holding a NUL or a reflectance outside 0 to 200 %.
    bool insertSamples(int type, const QVector<int> &rows, const QString &file);
    // The MATIERES row of a colorant; and its COEFK and COEFS rows, both or neither. Neither
    // runs a statement for a blank name or file, one holding a NUL, or a value outside its
    // stored range (K1, prix, a coefficient).
    void insertColorant(int numero, const ColorantIdentity &identity, double k1, double price,
                        int nature);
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
    // file's highest number. Refused like insertSamples, with the field in error.
    bool storeSpectra(const QString &table, const QString &file, const QVector<SampleEx> &entries,
                      QString *error);
    enum class Removal { Removed, NotFound, Failed };
    // The first MATIERES row of that name in the file, its COEFK and COEFS rows, its letdowns
    // in FORMULES and their KS rows. removed gets what was taken, table by table.
    Removal removeColorant(const QString &file, const QString &name, QVector<RemovedRows> &removed,
                           QString *error);
    // Inserts the rows again, in the order given.
    bool restoreRows(const QVector<RemovedRows> &removed, QString *error);
    // K1 of every colorant of the file, all rows or none; a K1 outside 0 to 1 is refused.
    bool storeFileK1(const QString &file, double k1, QString *error);
    // A corrected recipe, quiet, in one transaction: its FORMULES row, numbered on in the
    // formula file, and its ENR production record, with up to six colorants (the rest stored
    // as numero 0, share 0 and no name) and dateTime as the time of saving. Refused like
    // saveFormula for a blank name or file and a share outside 0 to 1.
    bool storeCorrectedRecipe(const QString &formulaFile, const QString &name, const QString &colorantFile,
                              const QString &dateTime, const QVector<CorrectedColorant> &colorants,
                              QString *error);

    // Runs the writes in one transaction: all of them or, after a failure, none, with the
    // database's text in error. The program goes on. The writers below are meant to run in it.
    bool quietTransaction(const std::function<bool()> &writes, QString *error);

    // A characterized colorant, quiet. Every value is stored as computed (no rounding), and a
    // column that the open file's table lacks is left out. Each writer updates the first row
    // of its keys (by rowid) or inserts one.
    //
    // The highest number of the file in the table, 0 for none; a number stored as text or NULL
    // counts as 0.
    bool highestNumero(const QString &table, const QString &file, int &numero);
    // The MATIERES row of the colorant's file and number: K1, price and nature, and for a new
    // row its number, file and name.
    bool storeColorantRow(const ColorantIdentity &colorant, double k1, double price, int nature);
    // The COEFK or COEFS row: three coefficients a band (a1 of every band, then a2, then a3)
    // and the fit types.
    bool storeCoefficientRow(const QString &table, const QString &file, int numero,
                             const double *coefficients, const char *types);
    // The colorant's letdown rows in FORMULES (estCoupage 1, fichier = fichMatiere = the file,
    // numMatiere1 = the colorant), by number.
    bool letdownRows(const QString &file, int colorantNumero, QVector<StoredRecord> &rows);
    // The FORMULES row of a letdown: row.rowid 0 makes a new row of row.file and row.numero.
    bool storeLetdownRow(const LetdownRow &row, const tx::letdown &letdown);
    // The KS row of the letdown row file/numero: K, S and their use flags.
    bool storeLetdownKS(const QString &file, int numero, const tx::letdown &letdown);
    // A letdown row and its KS rows.
    bool removeLetdownRow(const StoredRecord &row);

    // Quiet readers of a stored colorant, each with selectColumns' result: the MATIERES rows
    // of the number (by rowid), its letdown rows (by number) and the KS rows of a letdown row
    // (by rowid). A failed read gives false, like an empty one.
    bool colorantRecord(const QString &file, int numero, const QStringList &columns,
                        QVector<QList<QVariant>> &result);
    bool letdownRecords(const QString &file, int colorantNumero, const QStringList &columns,
                        QVector<QList<QVariant>> &result);
    bool ksRecord(const QString &file, int numero, const QStringList &columns,
                  QVector<QList<QVariant>> &result);

    // Why the last call could not use the database when it was busy, locked, full or
    // read-only: the file and SQLite's reason, for the window to show. Empty when the call
    // ran, or failed otherwise. Each call that reaches the database clears it first.
    const QString &passingFailure() const { return m_passingFailure; }
    // A failure of those kinds, on any connection.
    static bool isPassingFailure(const QSqlError &error);
    // For a statement a window ran on the connection itself (a table model's write), once
    // that write is over: noted as this object's own calls note theirs, and the text to show,
    // the file and SQLite's reason for a failure that passes, else the driver's text.
    QString failureText(const QSqlError &error);
    // SQLite opens a write-protected file read-only and keeps the connection so while it
    // stays open. After a write was refused as read-only, the next write reopens the file
    // (same file, settings not read again), read-write where it now allows; reads go on
    // meanwhile. Table-model windows call it before they write.
    void reopenRefusedConnection();

    // How long a statement waits for another program to let go of the file.
    static constexpr int busyWaitMilliseconds = 5000;
    // How often a file found held is tried again.
    static constexpr int releaseWatchMilliseconds = 1000;

    // The connection: table models of other windows are built on it.
    QSqlDatabase database;
    // The file the connection has open, opened first when it is closed; a worker thread
    // opens a connection of its own on it.
    QString databasePath();
    // The file the connection is on, or was last chosen for when another program held it
    // then; runs no statement, so a file that cannot be read now is not taken for another.
    const QString &currentPath() const { return m_databasePath; }

public slots:
    // Chooses the file from the settings and (re)opens the one registered connection.
    void open();
    void close();

signals:
    void updateDb();
    // Another program holds the file: reason names it and SQLite's words. Once per turn of
    // the event loop.
    void databaseHeld(const QString &reason);
    // The file found held can be read again.
    void databaseReleased();

private:
    enum class Failure { Ends, Quiet };
    // The columns and order a list read gives: name and numero as the table holds them, or
    // file, name and numero (and a colorant's K1) by numero, then by row.
    enum class ListOrder { AsStored, ByNumero, ByNumeroWithK1 };
    // Whether a read opens a closed connection or leaves it closed and reads nothing.
    enum class Connection { Opens, AsItIs };
    struct ListRows;

    TxSql();

    bool ensureOpen();
    // The busy wait of this turn: none once a statement of it found the database held.
    int busyWait() const { return m_waitSpent ? 0 : busyWaitMilliseconds; }
    void applyBusyWait();
    void endOfTurn();
    void watchRelease();
    // Prepares, binds and runs the statement. A failure is kept in m_lastFailure and, when
    // it Ends, ends the program.
    bool run(QSqlQuery &query, const QString &statement, const QVariantList &values,
             Failure failure = Failure::Ends);
    void endProgram(const QString &message);
    // Keeps a failure of the kinds that pass in m_passingFailure and m_lastError; false for
    // any other failure.
    bool notePassingFailure(const QSqlError &error, const QString &path);
    // Runs the writes in one transaction: all of them or, after a failure, none, and the
    // failure ends the program.
    bool inTransaction(const std::function<bool()> &writes);

    static QString formulaRefusal(const QString &formulaFile, const QString &name, const FormulaEx &formula,
                                  double quantity);
    static QString spectraRefusal(const QString &file, const QVector<SampleEx> &entries);
    static QString colorantRefusal(const ColorantIdentity &identity, double k1, double price);
    static QString coefficientRefusal(const QString &file, const tx::colorant &colorant);
    // A refusal found before any statement: logged with the writer's name and handed back in
    // error. False when there is none.
    static bool refused(const char *writer, const QString &refusal, QString *error);
    QStringList firstColumn(const QString &statement, const QVariantList &values);
    // One file's rows of table (the name to put in the statement; empty reads nothing).
    ListRows readList(const QString &table, const QString &file, ListOrder order, Connection connection,
                      Failure failure);
    bool insertRow(const QString &table, const QStringList &columns, const QVariantList &values,
                   Failure failure);
    bool insertSpectrum(const QString &table, const QString &file, int numero, const QString &name,
                        const tx::sample &sample);
    bool readColorantNumbers(const QString &file, QHash<QString, int> &numbers);
    bool readCoefficients(const QString &table, const QString &file, CoefficientRows &rows);
    QVector<StoredRecord> readStoredRecords(const QString &statement, const QVariantList &values);
    // Deletes the rows the condition selects, last to first, and appends them to taken in
    // that order.
    bool takeRows(const QString &table, const QString &condition, const QVariantList &values,
                  QList<QSqlRecord> &taken);
    bool insertRecord(const QString &table, const QSqlRecord &row);
    // The first row of the keys by rowid; 0 for none. Quiet.
    bool firstRowid(const QString &table, const QStringList &keys, const QVariantList &keyValues,
                    qint64 &rowid);
    // Sets the columns of that row, or inserts a row with created and columns when rowid is 0,
    // leaving out the columns the open file's table lacks. Quiet.
    bool writeRow(const QString &table, qint64 rowid, const QStringList &created,
                  const QVariantList &createdValues, const QStringList &columns, const QVariantList &values);
    // The first row of the keys, or a new one holding the keys.
    bool writeFirstRow(const QString &table, const QStringList &keys, const QVariantList &keyValues,
                       const QStringList &columns, const QVariantList &values);

    QString m_databasePath;
    QString m_lastFailure;
    QString m_lastError; // the database's text of the last failed statement
    QString m_passingFailure;
    bool m_waitSpent = false;       // this turn waited for a held database already
    bool m_reopenWritable = false;  // the open connection refused a write as read-only
    QTimer m_releaseWatch;
};

} // namespace kq
