#pragma once

#include "SampleEx.h"

#include <QDialog>
#include <QThreadPool>
#include <QVector>

#include <memory>

struct AutoFitResult;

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

    // The pool the automatic fit's band jobs run on.
    QThreadPool *autoFitPool() { return &m_autoFitPool; }
    bool autoFitRunning() const { return m_autoFit != nullptr; }

signals:
    void updateRef();
    // The automatic fit applied its last band, or ended because the working set changed.
    void autoFitFinished();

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
    void closeEvent(QCloseEvent *event) override;

private:
    struct AutoFitRun;

    void bandFinished(quint64 runId, const AutoFitResult &result);
    void applyBand(const AutoFitResult &result);
    bool workingSetUnchanged() const;
    // Stops the band jobs, waits for them and gives the dialog back to the operator.
    void endAutoFit(bool completed);

    Ui::KsLessageCurve *ui;
    QThreadPool m_autoFitPool;
    std::unique_ptr<AutoFitRun> m_autoFit;
    quint64 m_autoFitRuns = 0;
};
