// Removals: a colorant with its rows (and putting them back), a letdown row.

#include "TxSql.h"

#include "ColourSchema.h"
#include "TxSqlShared.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kq {

using namespace txsql;

// Deletes rows while keeping copies of them, so that a removed colorant can be put back later.
// removeColorant uses takeRows to collect the colorant, its coefficient rows, its letdowns and
// their KS rows, grouped by table, in one transaction. restoreRows takes those groups and
// reinserts them through insertRecord in the order they were collected. removeLetdownRow stands
// apart: it deletes one letdown and its KS rows and keeps no copy.
bool TxSql::takeRows(const QString &table, const QString &condition, const QVariantList &values,
                     QList<QSqlRecord> &taken)
{
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT rowid, * FROM %1 WHERE %2").arg(table, condition), values,
             Failure::Quiet)) {
        return false;
    }
    QVector<qint64> rowids;
    QList<QSqlRecord> rows;
    while (query.next()) {
        rowids << query.value(0).toLongLong();
        QSqlRecord row = query.record();
        // Column 0 is the rowid added by the SELECT; dropping it leaves the table's own columns,
        // which insertRecord later names one by one.
        row.remove(0);
        rows << row;
    }
    query.finish();
    // Deletes from the last selected row to the first, and taken follows that order: rows selected
    // as 3, 7, 9 are appended as 9, 7, 3. The SELECT is finished by now, so no open result is
    // affected.
    for (int i = rows.size() - 1; i >= 0; --i) {
        QSqlQuery remove(database);
        if (!run(remove, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {rowids[i]}, Failure::Quiet))
            return false;
        taken << rows[i];
    }
    return true;
}

TxSql::Removal TxSql::removeColorant(const QString &file, const QString &name, QVector<RemovedRows> &removed,
                                     QString *error)
{
    // Cleared first and filled only after success, so a failed removal hands back no rows that are
    // still in the database.
    removed.clear();
    if (!ensureOpen()) {
        if (error)
            *error = database.lastError().text();
        return Removal::Failed;
    }
    QVector<RemovedRows> taken;
    bool found = false;
    const auto takeInto = [&](const QString &table, const QString &condition, const QVariantList &values) {
        RemovedRows entry{table, {}};
        if (!takeRows(table, condition, values, entry.rows))
            return false;
        if (!entry.rows.isEmpty())
            taken << entry;
        return true;
    };
    const bool done = quietTransaction([&]() {
        // When several rows share the file and name, LIMIT 1 takes just the one with the lowest
        // rowid.
        if (!takeInto(matieres, QStringLiteral("fichier = ? AND nom = ? ORDER BY rowid LIMIT 1"), {file, name}))
            return false;
        found = !taken.isEmpty();
        // A missing colorant is no error: the transaction ends normally and the result is
        // NotFound, not Failed.
        if (!found)
            return true;
        // Read from the kept copy, because the row itself is already deleted.
        const QVariant numero = taken.first().rows.first().value(QStringLiteral("numero"));
        const QString byColorant = QStringLiteral("fichier = ? AND numero = ? ORDER BY rowid");
        if (!takeInto(QStringLiteral("COEFK"), byColorant, {file, numero})
            || !takeInto(QStringLiteral("COEFS"), byColorant, {file, numero})) {
            return false;
        }
        RemovedRows letdowns{formules, {}};
        if (!takeRows(formules, letdownCondition, {file, file, numero}, letdowns.rows))
            return false;
        if (letdowns.rows.isEmpty())
            return true;
        taken << letdowns;
        // Highest letdown number first, the order the letdowns were taken in.
        RemovedRows ks{QStringLiteral("KS"), {}};
        // KS rows are tied to a letdown by its file and number; those of all letdowns gather in
        // one entry.
        for (const QSqlRecord &letdown : letdowns.rows) {
            if (!takeRows(ks.table, QStringLiteral("fichFormule = ? AND numFormule = ? ORDER BY rowid"),
                          {file, letdown.value(QStringLiteral("numero"))}, ks.rows)) {
                return false;
            }
        }
        if (!ks.rows.isEmpty())
            taken << ks;
        return true;
    }, error);
    if (!done)
        return Removal::Failed;
    removed = taken;
    return found ? Removal::Removed : Removal::NotFound;
}

bool TxSql::insertRecord(const QString &table, const QSqlRecord &row)
{
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < row.count(); ++i) {
        // Escaped because the names come from the record and go straight into the SQL text; the
        // values are bound.
        columns << database.driver()->escapeIdentifier(row.fieldName(i), QSqlDriver::FieldName);
        values << row.value(i);
    }
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, joined(columns), placeholders(columns.size()));
    return run(query, statement, values, Failure::Quiet);
}

bool TxSql::restoreRows(const QVector<RemovedRows> &removed, QString *error)
{
    if (!ensureOpen()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return quietTransaction([&]() {
        for (const RemovedRows &entry : removed) {
            // The table names come from the removal; the column names are the table's own.
            const QString table = ColourSchema::table(entry.table);
            if (table.isEmpty()) {
                m_lastError = QStringLiteral("%1: not a table of the colour database").arg(entry.table);
                return false;
            }
            for (const QSqlRecord &row : entry.rows) {
                if (!insertRecord(table, row))
                    return false;
            }
        }
        return true;
    }, error);
}

// Opens no transaction itself, so a caller that needs both deletes to stand or fall together must
// provide one. The letdown is found by rowid, its KS rows by file and number.
bool TxSql::removeLetdownRow(const StoredRecord &row)
{
    QSqlQuery letdown(database);
    QSqlQuery ks(database);
    return run(letdown, QStringLiteral("DELETE FROM FORMULES WHERE rowid = ?"), {row.rowid}, Failure::Quiet)
           && run(ks, QStringLiteral("DELETE FROM KS WHERE fichFormule = ? AND numFormule = ?"),
                  {row.file, row.numero}, Failure::Quiet);
}

} // namespace kq
