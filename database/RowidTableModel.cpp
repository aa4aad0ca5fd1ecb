/*
 * Makes SQLite's rowid the key of a table model. setTable() records the table's own columns and
 * names rowid as primary key, selectStatement() reads it behind those columns, and the three row
 * writers get it back through primaryValues() for their WHERE clause. The base class's submitAll()
 * calls those writers, and submitAllInTransaction() wraps it in one transaction. Neither checks
 * values, so a caller has to ask pendingRefusal() first.
 */
#include "RowidTableModel.h"

#include "StoredValueCheck.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>

#include <limits>

namespace kq {

namespace {

const QString rowidColumn = QStringLiteral("rowid");

// The stored range of the numeric columns the program writes, by table and column (whole
// names, any letter case, as SQLite compares them).
struct ColumnRange
{
    // Both strings are regular expressions that must match the whole name; the range is held by
    // reference and has to outlive the table.
    const char *tables;
    const char *columns;
    const StoredRange &range;
};

// No table and column pair fits two entries, so their order does not matter. The patterns are
// exact about digits: Q[0-9] takes Q1 but not Q10, and ref[0-9]{3} takes ref400 but not ref1000.
const ColumnRange columnRanges[] = {
    {"SPECTRES|STANDARD|FORMULES|ENR", "refN?[0-9]{3}", storedRange::reflectancePercent},
    {"FORMULES", "concentration[0-9]+", storedRange::recipeShare},
    {"ENR", "Q[0-9]", storedRange::recipeShare},
    {"MATIERES", "K1", storedRange::surfaceReflection},
    {"MATIERES", "prix", storedRange::price},
    {"COEFK|COEFS", "coef[ks][123]_[0-9]{3}", storedRange::coefficient},
    {"KS", "[KS]_[0-9]{3}", storedRange::coefficient},
    {"COEFK2", "k[abcd]2", storedRange::coefficient},
};

bool matchesWhole(const char *pattern, const QString &text)
{
    // Anchoring covers the alternatives as a group, so COEFK|COEFS does not match COEFK2, which
    // has an entry of its own.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)),
                                        QRegularExpression::CaseInsensitiveOption);
    return expression.match(text).hasMatch();
}

const StoredRange *columnRange(const QString &table, const QString &column)
{
    for (const ColumnRange &entry : columnRanges) {
        if (matchesWhole(entry.tables, table) && matchesWhole(entry.columns, column))
            return &entry.range;
    }
    // Null means that no range is listed, and checkValue() then lets the value through.
    return nullptr;
}

bool isNameColumn(const QString &column)
{
    return column.compare(QLatin1String("nom"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("fichier"), Qt::CaseInsensitive) == 0;
}

// Text in a numeric column is no number: it is refused like NaN.
double storedNumber(const QVariant &value)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? number : std::numeric_limits<double>::quiet_NaN();
}

void checkValue(StoredValueCheck &check, const QString &table, const QString &column, const QString &field,
                const QVariant &value)
{
    if (value.isNull())
        return;
    if (isNameColumn(column))
        check.name(field, value.toString());
    else if (const StoredRange *range = columnRange(table, column))
        check.value(field, storedNumber(value), *range);
}

} // namespace

RowidTableModel::RowidTableModel(QObject *parent, const QSqlDatabase &database)
    : QSqlTableModel(parent, database)
{
}

void RowidTableModel::setTable(const QString &table)
{
    QSqlTableModel::setTable(table);
    // Taken before a select can add rowid to the model's record. The key is set after the base
    // call because that call installs the table's own key.
    m_columns = record();
    QSqlIndex key(QString(), rowidColumn);
    key.append(QSqlField(rowidColumn, QVariant::LongLong));
    setPrimaryKey(key);
}

bool RowidTableModel::select()
{
    if (!QSqlTableModel::select())
        return false;
    // The base class loads in batches when the driver reports no result size, as SQLite's does
    // not. With all rows loaded, an appended row lands after the table's last one.
    while (canFetchMore())
        fetchMore();
    return true;
}

int RowidTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.count();
}

bool RowidTableModel::appendEmptyRow()
{
    // Handing over every column marks each as set, so the INSERT names them all with nulls; with
    // no column set, the driver would give no statement.
    return insertRecord(-1, m_columns);
}

QString RowidTableModel::selectStatement() const
{
    QSqlRecord columns = m_columns;
    if (tableName().isEmpty() || columns.isEmpty())
        return QSqlTableModel::selectStatement();
    // Last, so that the table's columns keep their positions.
    columns.append(QSqlField(rowidColumn, QVariant::LongLong));
    QString statement = database().driver()->sqlStatement(QSqlDriver::SelectStatement, tableName(), columns, false);
    if (!filter().isEmpty())
        statement += QStringLiteral(" WHERE ") + filter();
    const QString order = orderByClause();
    if (!order.isEmpty())
        statement += QLatin1Char(' ') + order;
    return statement;
}

bool RowidTableModel::submitAllInTransaction(QSqlError *failure)
{
    QSqlDatabase connection = database();
    // transaction() would send a plain BEGIN, with which SQLite takes the write lock only at the
    // first write.
    QSqlQuery begin(connection);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *failure = begin.lastError();
        revertAll();
        return false;
    }
    const bool submitted = submitAll();
    // A refused row leaves its error on the model, a refused commit on the connection. Either is
    // copied before rollback() and select() can replace it.
    if (submitted && connection.commit())
        return true;
    *failure = submitted ? connection.lastError() : lastError();
    connection.rollback();
    // Rows written before the failure were rolled back, so the model reads them again.
    revertAll();
    select();
    return false;
}

QString RowidTableModel::pendingRefusal() const
{
    StoredValueCheck check;
    for (int row = 0; row < rowCount() && check.passed(); ++row) {
        // A row marked for deletion ("!" in the vertical header) writes nothing.
        if (headerData(row, Qt::Vertical).toString() == QLatin1String("!"))
            continue;
        for (int column = 0; column < m_columns.count() && check.passed(); ++column) {
            const QModelIndex cell = index(row, column);
            // Only unsaved cells are checked, so an odd value already stored does not block edits
            // elsewhere.
            if (!isDirty(cell))
                continue;
            // Rows are named from 1: a refused nom in the first row is reported as "nom of row 1".
            const QString name = m_columns.fieldName(column);
            checkValue(check, tableName(), name, tr("%1 of row %2").arg(name, QString::number(row + 1)),
                       data(cell, Qt::EditRole));
        }
    }
    return check.error();
}

QString RowidTableModel::statement(QSqlDriver::StatementType type, const QSqlRecord &values) const
{
    // The last argument asks for placeholders instead of literal values; write() binds them.
    return database().driver()->sqlStatement(type, tableName(), values, true);
}

bool RowidTableModel::write(const QString &statement, const QSqlRecord &values, const QSqlRecord &key)
{
    QSqlQuery query(database());
    if (!query.prepare(statement)) {
        setLastError(query.lastError());
        return false;
    }
    // Binding follows the placeholders from left to right. Changing nom in the row with rowid 7
    // gives SET with one placeholder and WHERE with another, bound to the new nom and then 7. Null
    // values are bound too, but a null key field is written as IS NULL and has no placeholder.
    for (int i = 0; i < values.count(); ++i) {
        if (values.isGenerated(i))
            query.addBindValue(values.value(i));
    }
    for (int i = 0; i < key.count(); ++i) {
        if (key.isGenerated(i) && !key.isNull(i))
            query.addBindValue(key.value(i));
    }
    if (!query.exec()) {
        setLastError(query.lastError());
        return false;
    }
    return true;
}

bool RowidTableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    // Slots of beforeUpdate may alter the copy, so the statement is built only after the signal.
    QSqlRecord record(values);
    emit beforeUpdate(row, record);
    const QSqlRecord key = primaryValues(row);
    const QString set = statement(QSqlDriver::UpdateStatement, record);
    const QString where = statement(QSqlDriver::WhereStatement, key);
    if (set.isEmpty() || where.isEmpty() || row < 0 || row >= rowCount()) {
        setLastError(QSqlError(QStringLiteral("No Fields to update"), QString(), QSqlError::StatementError));
        return false;
    }
    return write(set + QLatin1Char(' ') + where, record, key);
}

bool RowidTableModel::insertRowIntoTable(const QSqlRecord &values)
{
    QSqlRecord record(values);
    emit beforeInsert(record);
    // No key is bound: SQLite assigns the rowid, and the model learns it at the next select.
    return write(statement(QSqlDriver::InsertStatement, record), record, QSqlRecord());
}

bool RowidTableModel::deleteRowFromTable(int row)
{
    emit beforeDelete(row);
    const QSqlRecord key = primaryValues(row);
    const QString remove = statement(QSqlDriver::DeleteStatement, QSqlRecord());
    const QString where = statement(QSqlDriver::WhereStatement, key);
    // An empty WHERE must stop here: the DELETE on its own would remove every row of the table.
    if (remove.isEmpty() || where.isEmpty()) {
        setLastError(QSqlError(QStringLiteral("Unable to delete row"), QString(), QSqlError::StatementError));
        return false;
    }
    return write(remove + QLatin1Char(' ') + where, QSqlRecord(), key);
}

} // namespace kq
