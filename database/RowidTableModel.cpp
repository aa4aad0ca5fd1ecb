#include "RowidTableModel.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kq {

namespace {

const QString rowidColumn = QStringLiteral("rowid");

} // namespace

RowidTableModel::RowidTableModel(QObject *parent, const QSqlDatabase &database)
    : QSqlTableModel(parent, database)
{
}

void RowidTableModel::setTable(const QString &table)
{
    QSqlTableModel::setTable(table);
    m_columns = record();
    QSqlIndex key(QString(), rowidColumn);
    key.append(QSqlField(rowidColumn, QVariant::LongLong));
    setPrimaryKey(key);
}

bool RowidTableModel::select()
{
    if (!QSqlTableModel::select())
        return false;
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
    QSqlQuery begin(connection);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *failure = begin.lastError();
        revertAll();
        return false;
    }
    const bool submitted = submitAll();
    if (submitted && connection.commit())
        return true;
    *failure = submitted ? connection.lastError() : lastError();
    connection.rollback();
    // Rows written before the failure were rolled back, so the model reads them again.
    revertAll();
    select();
    return false;
}

} // namespace kq
