#pragma once

#include "TxSql.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <memory>

class QListWidgetItem;

namespace Ui {
class FileDialog;
}

// The record browser: pick stored spectra, standards or recipes of the current colour
// database by kind, file and name pattern and add them to the quality-control list as
// samples. The record list is a drag source of record references. Each listed row keeps
// the row of the table it was read from, so that a record is read by its row, not by its
// name.
class FileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FileDialog(QWidget *parent = nullptr);
    ~FileDialog() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_comboBox_file_type_currentIndexChanged(int index);
    void on_comboBox_file_currentIndexChanged(const QString &file);
    void on_pushButton_search_clicked();
    void on_toolButton_ok_clicked();
    void on_toolButton_cancel_clicked();

private:
    void retranslate();
    void showPatternHint();
    QString kindTable() const;
    QString kindSourceTag() const;
    // Lists the records in the browser and in the drag source together.
    void showRecords(const QVector<kq::StoredRecord> &records);
    void addRecord(const QString &table, const kq::StoredRecord &record);
    static void addRecipe(const kq::StoredRecord &record);

    std::unique_ptr<Ui::FileDialog> ui;
    QString m_sourceTag;
    QString m_file;
    QVector<int> m_numbers;
};
