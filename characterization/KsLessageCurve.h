#pragma once

#include "SampleEx.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class KsLessageCurve;
}

// K or S of the working set's letdowns against concentration at one band, with the Y scale
// the operator sets; points are edited in the chart and sent back with Modify, and "<" and
// ">" step through the record history of earlier letdown sets.
class KsLessageCurve : public QDialog
{
    Q_OBJECT

public:
    explicit KsLessageCurve(QWidget *parent = nullptr);
    ~KsLessageCurve() override;

    void updateParam();
    // Refits every band of the colorant with cubic fits for K and S and returns the
    // letdowns it predicts; with addToQualityControl a history record is pushed first and
    // the predictions join the quality-control list as temporary samples.
    QVector<kq::SampleEx> refitAll(bool addToQualityControl);

signals:
    void updateRef();

public slots:
    void on_lineEdit_editingFinished();
    void on_lineEdit_2_editingFinished();
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_spinBox_wavelength_valueChanged(const QString &text);
    void on_pushBtn_modify_clicked();
    void updateLanguage();
    void on_pushButton_preRecord_clicked();
    void on_pushButton_nextRecord_clicked();
    void updatePreNext(bool previous, bool next);
    void on_pushButton_auto_fit_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::KsLessageCurve *ui;
};
