#include "Spectrometernew.h"

#include "MeasurementHandover.h"
#include "QualityControlEx.h"
#include "SpectrometerMediator.h"
#include "portcatalogue.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A spectrum of the instrument's 360 to 780 nm grid has more entries than this; a shorter one
// starts at 400 nm.
constexpr int wideGrid = 36;
constexpr int wideStart = 4;
constexpr int band710 = 35;
constexpr int band700 = 34;

} // namespace

void Ui_Spectrometernew::setupUi(QWidget *Spectrometernew)
{
    if (Spectrometernew->objectName().isEmpty())
        Spectrometernew->setObjectName(QString::fromUtf8("Spectrometernew"));
    Spectrometernew->resize(288, 451);
    Spectrometernew->setWindowIcon(QIcon(QString::fromUtf8(":/Resource/017-spectrometer.png")));
    Spectrometernew->setAutoFillBackground(false);
    Spectrometernew->setStyleSheet(QString());
    gridLayout_2 = new QGridLayout(Spectrometernew);
    gridLayout_2->setObjectName(QString::fromUtf8("gridLayout_2"));

    groupBox_config = new QGroupBox(Spectrometernew);
    groupBox_config->setObjectName(QString::fromUtf8("groupBox_config"));
    horizontalLayout = new QHBoxLayout(groupBox_config);
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    pushButton_zerosCalibration = new QPushButton(groupBox_config);
    pushButton_zerosCalibration->setObjectName(QString::fromUtf8("pushButton_zerosCalibration"));
    pushButton_zerosCalibration->setMinimumSize(QSize(0, 24));
    horizontalLayout->addWidget(pushButton_zerosCalibration);
    pushButton_whiteCalibration = new QPushButton(groupBox_config);
    pushButton_whiteCalibration->setObjectName(QString::fromUtf8("pushButton_whiteCalibration"));
    pushButton_whiteCalibration->setMinimumSize(QSize(0, 24));
    horizontalLayout->addWidget(pushButton_whiteCalibration);
    gridLayout_2->addWidget(groupBox_config, 0, 0, 1, 3);

    groupBox_2 = new QGroupBox(Spectrometernew);
    groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
    verticalLayout_4 = new QVBoxLayout(groupBox_2);
    verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    label_name = new QLabel(groupBox_2);
    label_name->setObjectName(QString::fromUtf8("label_name"));
    gridLayout->addWidget(label_name, 0, 0);
    lineEdit_name = new QLineEdit(groupBox_2);
    lineEdit_name->setObjectName(QString::fromUtf8("lineEdit_name"));
    gridLayout->addWidget(lineEdit_name, 0, 1);
    verticalLayout_4->addLayout(gridLayout);
    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QString::fromUtf8("gridLayout_3"));
    checkBox_automatic_match = new QCheckBox(groupBox_2);
    checkBox_automatic_match->setObjectName(QString::fromUtf8("checkBox_automatic_match"));
    gridLayout_3->addWidget(checkBox_automatic_match, 0, 0);
    pushButton_measure = new QPushButton(groupBox_2);
    pushButton_measure->setObjectName(QString::fromUtf8("pushButton_measure"));
    pushButton_measure->setMinimumSize(QSize(0, 24));
    pushButton_measure->setFocusPolicy(Qt::StrongFocus);
    pushButton_measure->setAutoDefault(true);
    pushButton_measure->setDefault(true);
    gridLayout_3->addWidget(pushButton_measure, 0, 1);
    verticalLayout_4->addLayout(gridLayout_3);
    gridLayout_2->addWidget(groupBox_2, 1, 0, 1, 3);

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
    label_device_name = new QLabel(Spectrometernew);
    label_device_name->setObjectName(QString::fromUtf8("label_device_name"));
    horizontalLayout_3->addWidget(label_device_name);
    widget = new QWidget(Spectrometernew);
    widget->setObjectName(QString::fromUtf8("widget"));
    widget->setAutoFillBackground(true);
    widget->setMinimumSize(QSize(36, 24));
    widget->setMaximumSize(QSize(24, 24));
    horizontalLayout_3->addWidget(widget);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    verticalLayout->setContentsMargins(6, 6, 12, 6);
    pbConnect = new QPushButton(Spectrometernew);
    pbConnect->setObjectName(QString::fromUtf8("pbConnect"));
    pbConnect->setMinimumSize(QSize(0, 24));
    verticalLayout->addWidget(pbConnect);
    horizontalLayout_3->addLayout(verticalLayout);
    horizontalLayout_3->setStretch(0, 1);
    gridLayout_2->addLayout(horizontalLayout_3, 2, 0, 1, 3);

    retranslateUi(Spectrometernew);
    lineEdit_name->setText(QCoreApplication::translate("Spectrometernew", "unknown"));
    QMetaObject::connectSlotsByName(Spectrometernew);
}

void Ui_Spectrometernew::retranslateUi(QWidget *Spectrometernew)
{
    Spectrometernew->setWindowTitle(QCoreApplication::translate("Spectrometernew", "Spectrometer"));
    groupBox_2->setTitle(QCoreApplication::translate("Spectrometernew", "Mesure"));
    label_name->setText(QCoreApplication::translate("Spectrometernew", "name"));
    checkBox_automatic_match->setText(QCoreApplication::translate("Spectrometernew", "AutoMatch"));
    pushButton_measure->setText(QCoreApplication::translate("Spectrometernew", "Measure"));
    groupBox_config->setTitle(QCoreApplication::translate("Spectrometernew", "Calibration"));
    pushButton_zerosCalibration->setText(QCoreApplication::translate("Spectrometernew", "zeroCalibration"));
    pushButton_whiteCalibration->setText(QCoreApplication::translate("Spectrometernew", "whiteCalibration"));
    label_device_name->setText(QCoreApplication::translate("Spectrometernew", "Connect status:"));
    pbConnect->setText(QCoreApplication::translate("Spectrometernew", "Connect"));
}

Spectrometernew::Spectrometernew(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_Spectrometernew)
{
    ui->setupUi(this);
    lastMeasurement.fill(0.0, 32);
    // Results cross threads by value; a panel built outside the program needs the type too.
    qRegisterMetaType<QVector<double>>("QVector<double>");

    mediator = new SpectrometerMediator;
    mediator->moveToThread(&thread);
    // The mediator, and the Meterlink it owns, end on the worker once its loop has ended.
    connect(&thread, &QThread::finished, mediator, &QObject::deleteLater);
    connect(this, &Spectrometernew::callConnection, mediator, &SpectrometerMediator::connection);
    connect(this, &Spectrometernew::callDisconnect, mediator, &SpectrometerMediator::disconnect);
    connect(this, &Spectrometernew::callZeroCalibration, mediator, &SpectrometerMediator::zeroCalibration);
    connect(this, &Spectrometernew::callWhiteCalibration, mediator, &SpectrometerMediator::whiteCalibration);
    connect(this, &Spectrometernew::callMeasure, mediator, &SpectrometerMediator::measure);
    connect(mediator, &SpectrometerMediator::connectionResult, this, &Spectrometernew::connectionResult);
    connect(mediator, &SpectrometerMediator::disconnectResult, this, &Spectrometernew::disconnectResult);
    connect(mediator, &SpectrometerMediator::zeroCalibrationResult, this, &Spectrometernew::zeroCalibrationResult);
    connect(mediator, &SpectrometerMediator::whiteCalibrationResult, this, &Spectrometernew::whiteCalibrationResult);
    connect(mediator, &SpectrometerMediator::measureResult, this, &Spectrometernew::measureResult);
    thread.start(QThread::InheritPriority);

    connect(this, &Spectrometernew::updateQC, this, &Spectrometernew::addQC, Qt::QueuedConnection);

    connectTimer = new QTimer(this);
    connectTimer->setObjectName(QStringLiteral("connectTimer"));
    connectTimer->setSingleShot(true);
    connectTimer->setInterval(1000);
    connect(connectTimer, &QTimer::timeout, this, &Spectrometernew::callConnection);
    connectTimer->start();

    connect(this, &Spectrometernew::addDevice, this, [this] { emit callConnection(); });
    connect(this, &Spectrometernew::removeDevice, this, [this] { emit callDisconnect(); });

    portCount = describedPorts();
}

// A running instrument call is never cut short: the requests not yet started are dropped and
// the call is waited for; the drivers' time-outs bound the wait.
Spectrometernew::~Spectrometernew()
{
    mediator->stop();
    thread.quit();
    thread.wait();
    delete ui;
}

void Spectrometernew::updateLanguage()
{
    ui->retranslateUi(this);
    ui->lineEdit_name->setText(tr("unknown"));
}

void Spectrometernew::on_pushButton_zerosCalibration_clicked()
{
    changeButtonStatus(false);
    emit callZeroCalibration();
}

void Spectrometernew::on_pushButton_whiteCalibration_clicked()
{
    changeButtonStatus(false);
    emit callWhiteCalibration();
}

void Spectrometernew::on_pushButton_measure_clicked()
{
    changeButtonStatus(false);
    emit callMeasure();
}

void Spectrometernew::on_pbConnect_clicked()
{
    emit callConnection();
}

void Spectrometernew::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        changeButtonStatus(false);
        emit callMeasure();
    }
    event->accept();
}

void Spectrometernew::connectionResult(bool ok)
{
    setConnectStatus(ok);
    changeButtonStatus(ok);
    emit signalShowMsg(ok ? tr("Connect success!") : tr("Connect fail!"));
}

void Spectrometernew::disconnectResult()
{
    setConnectStatus(false);
}

void Spectrometernew::zeroCalibrationResult(bool ok)
{
    emit signalShowMsg(ok ? tr("ZeroCalibration success") : tr("ZeroCalibration failed"));
    changeButtonStatus(true);
}

void Spectrometernew::whiteCalibrationResult(bool ok)
{
    emit signalShowMsg(ok ? tr("WhiteCalibration success") : tr("WhiteCalibration failed"));
    changeButtonStatus(true);
}

void Spectrometernew::measureResult(bool ok, QVector<double> values)
{
    lastMeasurement.clear();
    const int start = values.size() > wideGrid ? wideStart : 0;
    // A success that does not carry a whole spectrum is no measurement: an all-zero sample
    // or standard would pass for one.
    if (!ok || values.size() - start < tx::bandCount) {
        emit signalShowMsg(tr("measure failed"));
        changeButtonStatus(true);
        return;
    }
    lastMeasurement = values;
    if (values.size() > wideGrid && values[band710] < 0.01)
        values[band710] = values[band700];
    handMeasurementToModel(values, start, ui->lineEdit_name->text(), kq::OriginMeasurement,
                           ui->checkBox_automatic_match->isChecked());
    emit signalShowMsg(tr("measure success"));
    changeButtonStatus(true);
}

void Spectrometernew::addQC()
{
    const int start = lastMeasurement.size() > wideGrid ? wideStart : 0;
    QString name = ui->lineEdit_name->text();
    if (name.isEmpty())
        name = QStringLiteral("unknown");
    handMeasurementToModel(lastMeasurement, start, name, kq::OriginNone, ui->checkBox_automatic_match->isChecked());
}

void Spectrometernew::setConnectStatus(bool connected)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(connected ? Qt::green : Qt::red, Qt::SolidPattern));
    ui->widget->setPalette(palette);
    changeButtonStatus(connected);
}

void Spectrometernew::changeButtonStatus(bool enable)
{
    ui->pushButton_measure->setEnabled(enable);
    ui->pushButton_whiteCalibration->setEnabled(enable);
    ui->pushButton_zerosCalibration->setEnabled(enable);
    ui->checkBox_automatic_match->setEnabled(enable);
}

int Spectrometernew::describedPorts()
{
    int count = 0;
    for (const orv::PortInfo &port : orv::list_ports())
        if (!port.description.empty())
            ++count;
    return count;
}

void Spectrometernew::updateSpectorometer()
{
    const int count = describedPorts();
    if (count == portCount)
        return;
    portCount = count;
    qWarning("add device%d:%d", count, count);
    emit addDevice();
}
