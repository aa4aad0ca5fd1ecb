#pragma once

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace kq {

// A table model over a table of the colour database. The tables have no key, so the model
// reads SQLite's rowid with every row, as a column that views never see, and updates and
// deletes each row by it: an edit never reaches an identical row beside it.
class RowidTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    RowidTableModel(QObject *parent, const QSqlDatabase &database);

    void setTable(const QString &table) override;
    // Reads every row, not only the first batch.
    bool select() override;
    // The table's columns; the rowid column stays inside the model.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    // Appends a row of the table's columns, every value null, as an unsaved row.
    bool appendEmptyRow();

    // Writes every unsaved change in one transaction. After a failure nothing is written,
    // the unsaved changes are dropped and the model shows the stored rows again; the error
    // is in failure. The transaction takes the file for writing before the first row, so a
    // file that another program holds fails there, with nothing submitted, and the rows
    // shown need no second read.
    bool submitAllInTransaction(QSqlError *failure);

    // The first unsaved value that a colour database does not keep (kq::StoredValueCheck: a
    // blank nom or fichier, one holding a NUL, a number outside its column's stored range),
    // named with its column and row; empty when every unsaved value may be written. Null
    // values, such as those of an appended empty row, pass.
    QString pendingRefusal() const;

protected:
    QString selectStatement() const override;
    // Each write prepares its statement afresh on the connection as it is now: a connection
    // opened again (after it refused a write as read-only) has none of the old statements,
    // which the base class would go on using.
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool deleteRowFromTable(int row) override;

private:
    QString statement(QSqlDriver::StatementType type, const QSqlRecord &values) const;
    // Runs the statement with the generated values of values, then the non-null ones of key.
    bool write(const QString &statement, const QSqlRecord &values, const QSqlRecord &key);

    // The table's own columns; once a select ran, the model's record also holds the rowid.
    QSqlRecord m_columns;
};

} // namespace kq
