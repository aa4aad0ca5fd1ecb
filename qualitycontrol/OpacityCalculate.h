#pragma once

#include <QDialog>

namespace Ui {
class OpacityCalculate;
}

// Tells the operator which row of the quality-control table to click next during an
// opacity measurement and shows the result; the table's clicks drive the measurement.
// The dialog deletes itself when it is closed, so it is always made with new.
class OpacityCalculate : public QDialog
{
    Q_OBJECT

public:
    explicit OpacityCalculate(QWidget *parent = nullptr);
    ~OpacityCalculate() override;

    // Starts a measurement: the model waits for the white-background row, and a new
    // dialog stays above the other windows without ending the program when it closes.
    static OpacityCalculate *start();

    void updateProcess(int step);
    void updateOpacity(double opacity);

private slots:
    void on_pushButton_OK_clicked();

private:
    Ui::OpacityCalculate *ui;
};
