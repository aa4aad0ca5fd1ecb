#pragma once

#include "SampleEx.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class ColorStrengthDialog;
}

// Kubelka-Munk colour strength of one sample of the quality-control list against the
// standard, band by band, written to a text file the user chooses.
class ColorStrengthDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorStrengthDialog(QWidget *parent = nullptr);
    ~ColorStrengthDialog() override;

    void setStandard(const kq::SampleEx &standard);
    void setSamples(const QVector<kq::SampleEx> &samples);

private slots:
    void on_pushButton_cancel_clicked();
    void on_pushButton_save_clicked();

private:
    void fillWavelengths();
    QString chooseFile();
    // The file text for the model's standard and sample; false when either is missing.
    bool strengthReport(int sampleIndex, QString *text, double *apparentStrength) const;
    bool writeFile(const QString &path, const QString &text);

    Ui::ColorStrengthDialog *ui;
    int illuminantIndex;
};
