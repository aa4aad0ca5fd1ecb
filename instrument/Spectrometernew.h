#pragma once

#include <QThread>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SpectrometerMediator;

// The form of the instrument panel.
class Ui_Spectrometernew
{
public:
    QGridLayout *gridLayout_2;
    QGroupBox *groupBox_config;
    QHBoxLayout *horizontalLayout;
    QPushButton *pushButton_zerosCalibration;
    QPushButton *pushButton_whiteCalibration;
    QGroupBox *groupBox_2;
    QVBoxLayout *verticalLayout_4;
    QGridLayout *gridLayout;
    QLabel *label_name;
    QLineEdit *lineEdit_name;
    QGridLayout *gridLayout_3;
    QCheckBox *checkBox_automatic_match;
    QPushButton *pushButton_measure;
    QHBoxLayout *horizontalLayout_3;
    QLabel *label_device_name;
    QWidget *widget;
    QVBoxLayout *verticalLayout;
    QPushButton *pbConnect;

    void setupUi(QWidget *Spectrometernew);
    void retranslateUi(QWidget *Spectrometernew);
};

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

    Ui_Spectrometernew *ui;
    QVector<double> lastMeasurement;
    int portCount = 0;
    SpectrometerMediator *mediator;
    QThread thread;
    QTimer *connectTimer;
};
