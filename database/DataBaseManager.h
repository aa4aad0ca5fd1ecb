#pragma once

#include "TxSql.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <memory>

namespace Ui {
class DataBaseManager;
}

namespace kq {
class RowidTableModel;
}

// The table editor: any table of the current colour database in an editable grid, whose
// edits Save writes in one transaction, and the removal of a whole colorant with everything
// that depends on it, which one roll back puts back. Rows are told apart by SQLite's rowid,
// never by their values: the tables have no key.
class DataBaseManager : public QDialog
{
    Q_OBJECT

public:
    explicit DataBaseManager(QWidget *parent = nullptr);
    ~DataBaseManager() override;

public slots:
    void sortRecord(int column);
    void vheaderChoose(int row);
    void updateLanguage();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_comboBox_tables_currentIndexChanged(const QString &table);
    void on_pushButton_add_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_del_clicked();
    void on_comboBox_colorant_file_currentIndexChanged(const QString &file);
    void on_pushButton_delete_clicked();
    void on_pushButton_back_clicked();

private:
    static void openConnection();
    bool confirmRemoval(const QString &file, const QString &colorant);
    void showWriteFailure(const QString &error);
    // Shows why an unsaved edit of the grid may not be written; false when all may.
    bool pendingEditsRefused();
    void refillColorantFiles();

    std::unique_ptr<Ui::DataBaseManager> ui;
    kq::RowidTableModel *m_model = nullptr;
    // The rows of the last removal, table by table in the order taken; empty when there is
    // nothing to roll back.
    QVector<kq::RemovedRows> m_removed;
};
