#pragma once

#include "SampleEx.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <memory>

namespace Ui {
class QualityControlSaveDialog;
}

// Stores entries of the quality-control list in the current colour database: samples as
// SPECTRES records or the standard as a STANDARD record, in a file the operator picks or
// types, each selected entry under the next free number of that file.
class QualityControlSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QualityControlSaveDialog(QWidget *parent = nullptr);
    ~QualityControlSaveDialog() override;

private slots:
    void on_comboBox_file_type_currentIndexChanged(int index);
    void on_toolButton_save_clicked();
    void on_toolButton_cancel_clicked();

private:
    // The entries the list shows for a kind: 0 the samples, 1 the standard.
    static QVector<kq::SampleEx> kindEntries(int kind);
    static QString kindTable(int kind);
    // The selected list rows, each once, ascending.
    QVector<int> selectedRows() const;

    std::unique_ptr<Ui::QualityControlSaveDialog> ui;
};
