/*
 * Declares the panel as call signals going out to the worker and result slots coming back. The
 * slots change widgets, so they have to run on the GUI thread; a call from another thread must go
 * through a queued connection.
 */
#pragma once

#include <QThread>
#include <QVector>
#include <QWidget>

class QTimer;
class SpectrometerMediator;

namespace Ui {
class Spectrometernew;
}

// The operator's control of the spectrophotometer. Every instrument call runs on the worker
// thread through the mediator; results come back as queued signals and go into the model.
class Spectrometernew : public QWidget
{
    Q_OBJECT

public:
    explicit Spectrometernew(QWidget *parent = nullptr);
    ~Spectrometernew() override;

    void updateLanguage();

signals:
    void signalShowMsg(QString message);
    void addDevice();
    void removeDevice();
    void updateQC();
    void callConnection();
    void callDisconnect();
    void callZeroCalibration();
    void callWhiteCalibration();
    void callMeasure();

public slots:
    // The on_..._clicked slots are hooked up by name in setupUi, so renaming a slot or its button
    // breaks the click without a compile error.
    void on_pushButton_zerosCalibration_clicked();
    void on_pushButton_whiteCalibration_clicked();
    void on_pushButton_measure_clicked();
    void addQC();
    void connectionResult(bool ok);
    void disconnectResult();
    void zeroCalibrationResult(bool ok);
    void whiteCalibrationResult(bool ok);
    void measureResult(bool ok, QVector<double> values);
    void setConnectStatus(bool connected);
    void changeButtonStatus(bool enable);
    void on_pbConnect_clicked();
    void updateSpectorometer();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static int describedPorts();

    Ui::Spectrometernew *ui;
    // The last spectrum as received; empty after a failed measurement.
    QVector<double> lastMeasurement;
    // The count of described ports at the last look, against which the next one is compared.
    int portCount = 0;
    SpectrometerMediator *mediator;
    // Runs the mediator's slots, not the panel's own. The name hides QObject::thread() inside this
    // class.
    QThread thread;
    QTimer *connectTimer;
};
