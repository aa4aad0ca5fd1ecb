#pragma once

#include "Records.h"

#include <QDialog>
#include <QString>
#include <QVector>

class QKeyEvent;
class RecordReference;

namespace Ui {
class ApproachSearch;
}

// Ranks the records of one file of the colour database by their distance to a source curve
// (a dropped stored record or quality-control entry) and takes records the operator picks
// into the quality-control list, or one standard record as the standard.
class ApproachSearch : public QDialog
{
    Q_OBJECT

public:
    explicit ApproachSearch(QWidget *parent = nullptr);
    ~ApproachSearch() override;

    // The curve the next Search compares with.
    const tx::sample &source() const { return sourceCurve; }

public slots:
    void on_btnSearch_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_ok_clicked();
    void on_comboBox_file_currentIndexChanged(const QString &text);
    void on_radioButton_dE_clicked();
    void on_radioButton_GenMi_clicked();
    void on_comboBox_file_type_currentIndexChanged(int index);
    // A drop's text: a record reference, or empty for the quality-control table's current entry.
    void dropSourceCurve(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dropSource(const RecordReference &record);
    void takeStoredSource(const RecordReference &record);
    void takeQualityControlSource();
    void retranslate();
    QString table() const;
    QString chosenFile() const;
    QVector<int> selectedRows() const;
    // The record's 32 values into a sample; false, with a log line, when it is gone.
    bool readRecord(int row, tx::sample &record) const;

    Ui::ApproachSearch *ui;
    QVector<int> recordNumeros;
    tx::sample sourceCurve;
    bool hasSource = false;
};

// Opens a new search without parent, on top of the other windows and modeless; it is
// deleted when closed.
void openApproachSearch();
