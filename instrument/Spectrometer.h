#pragma once

#include "SpectrometerDriver.h"

#include <QVector>
#include <QWidget>

namespace Ui {
class Spectrometer;
}

// An earlier instrument window: it drives a WR2040 directly on the GUI thread, keeps a log of
// what happened and hands every measured spectrum to the working model. It looks for the
// instrument when told to and again whenever the serial devices change.
class Spectrometer : public QWidget
{
    Q_OBJECT

public:
    explicit Spectrometer(QWidget *parent = nullptr);
    ~Spectrometer() override;

    void setControlsEnabled(bool enabled);
    void detectDevice();
    void deviceChanged(bool added);
    void updateLanguage();

signals:
    void showMessage(QString message);

public slots:
    void on_pushButton_white_calibration_clicked();
    void on_pushButton_black_calibration_clicked();
    void on_toolButton_measure_clicked();
    void on_pushButton_print_clicked();
    void newData(QVector<double> values);

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void appendMessage(const QString &message);
    void devicesChanged();

    Ui::Spectrometer *ui;
    kq::Spectrometer spectrometer;
    QVector<double> spectrum;
    bool m_spectrometerFound = false;   // the last look found the instrument's port
};
