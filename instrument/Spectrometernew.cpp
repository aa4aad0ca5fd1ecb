/*
 * Turns clicks and the Enter key into call signals that the mediator serves on the worker thread,
 * and takes its answers in result slots that update the widgets and hand spectra to the model. The
 * calibration and measure buttons go off before a request is sent, so each path through its result
 * slot has to switch them on again. The last good spectrum stays in lastMeasurement, from which
 * addQC feeds the model without a new measurement. A changed count of described ports starts
 * another connection attempt.
 */
#include "Spectrometernew.h"
#include "ui_Spectrometernew.h"

#include "MeasurementHandover.h"
#include "QualityControlEx.h"
#include "SpectrometerMediator.h"
#include "portcatalogue.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// A spectrum of the instrument's 360 to 780 nm grid has more entries than this; a shorter one
// starts at 400 nm.
constexpr int wideGrid = 36;
// On the wide grid an index is (wavelength - 360) / 10: 400 nm is entry 4, 700 nm entry 34 and 710
// nm entry 35.
constexpr int wideStart = 4;
constexpr int band710 = 35;
constexpr int band700 = 34;

} // namespace

Spectrometernew::Spectrometernew(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Spectrometernew)
{
    ui->setupUi(this);
    // Set once: a change of language keeps the name typed in.
    ui->lineEdit_name->setText(tr("unknown"));
    // Gives addQC 32 zero entries to hand over before the first measurement; 32 is not above
    // wideGrid, so they are read from index 0.
    lastMeasurement.fill(0.0, 32);
    // Results cross threads by value; a panel built outside the program needs the type too.
    qRegisterMetaType<QVector<double>>("QVector<double>");

    // Created without a parent because Qt refuses to move an object that has one to another
    // thread.
    mediator = new SpectrometerMediator;
    mediator->moveToThread(&thread);
    // The mediator, and the Meterlink it owns, end on the worker once its loop has ended.
    connect(&thread, &QThread::finished, mediator, &QObject::deleteLater);
    // These default connections are queued, since the emitter and the receiver live on different
    // threads: the panel never waits for the port, and the result slots run on the GUI thread,
    // where widgets may be touched. Moving the mediator back to the GUI thread would make the
    // calls direct and block the window.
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

    // Queued although both ends are this panel: addQC runs from the event loop, after the code
    // that emitted updateQC has returned.
    connect(this, &Spectrometernew::updateQC, this, &Spectrometernew::addQC, Qt::QueuedConnection);

    connectTimer = new QTimer(this);
    connectTimer->setObjectName(QStringLiteral("connectTimer"));
    // One automatic attempt, a second after construction; later ones come from the connect button
    // or from addDevice.
    connectTimer->setSingleShot(true);
    connectTimer->setInterval(1000);
    connect(connectTimer, &QTimer::timeout, this, &Spectrometernew::callConnection);
    connectTimer->start();

    connect(this, &Spectrometernew::addDevice, this, [this] { emit callConnection(); });
    connect(this, &Spectrometernew::removeDevice, this, [this] { emit callDisconnect(); });

    // The starting count, so that ports already present are not taken for a change at the first
    // call of updateSpectorometer.
    portCount = describedPorts();
}

// A running instrument call is never cut short: the requests not yet started are dropped and
// the call is waited for; the drivers' time-outs bound the wait.
Spectrometernew::~Spectrometernew()
{
    // Must come before quit(): requests already queued may still be delivered before the loop
    // ends, and with the flag set they return at once. The wait has to finish before the QThread
    // member is destroyed, as destroying a running QThread aborts the program.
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
    // Accepts keys that were not acted on as well, so none of them travels on to the parent
    // widget.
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
    // Cleared before the checks, so a failed measurement leaves no earlier spectrum behind.
    lastMeasurement.clear();
    // 43 values start at entry 4 and leave 39 to use; 32 values start at entry 0 and leave 32.
    const int start = values.size() > wideGrid ? wideStart : 0;
    // A success that does not carry a whole spectrum is no measurement: an all-zero sample
    // or standard would pass for one.
    if (!ok || values.size() - start < tx::bandCount) {
        emit signalShowMsg(tr("measure failed"));
        changeButtonStatus(true);
        return;
    }
    lastMeasurement = values;
    // Only the wide grid is patched: 0.0 at 710 nm with 41.2 at 700 nm is handed on as 41.2.
    // lastMeasurement was copied before this and keeps the value as received.
    if (values.size() > wideGrid && values[band710] < 0.01)
        values[band710] = values[band700];
    handMeasurementToModel(values, start, ui->lineEdit_name->text(), kq::OriginMeasurement,
                           ui->checkBox_automatic_match->isChecked());
    emit signalShowMsg(tr("measure success"));
    changeButtonStatus(true);
}

void Spectrometernew::addQC()
{
    // The start is worked out again from the stored size, because lastMeasurement holds the whole
    // spectrum, including any entries below 400 nm.
    const int start = lastMeasurement.size() > wideGrid ? wideStart : 0;
    QString name = ui->lineEdit_name->text();
    if (name.isEmpty())
        name = QStringLiteral("unknown");
    handMeasurementToModel(lastMeasurement, start, name, kq::OriginNone, ui->checkBox_automatic_match->isChecked());
}

// Colour and buttons follow the same flag, so losing the connection also blocks calibration and
// measuring by button.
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

// Ports without a description are not counted, so their coming and going starts no connection
// attempt.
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
    // Only the number is compared: two described ports before and two after count as no change,
    // and repeated notices for one device do not connect again.
    if (count == portCount)
        return;
    portCount = count;
    qWarning("add device%d:%d", count, count);
    emit addDevice();
}
