/*
 * Connects the instrument driver to a window with a message log, and passes spectra on to the
 * working model. Detection closes the driver, looks for the port by its description, opens it and
 * asks for the status; a change of serial devices starts it again. Commands only report whether
 * they were sent, while their outcomes arrive later through the driver's signals. The last
 * spectrum is kept, padded or cut to the model's band count, for printing into the log.
 */
#include "Spectrometer.h"

#include "DeviceChangeSource.h"
#include "MeasurementHandover.h"
#include "QualityControlEx.h"
#include "portcatalogue.h"
#include "Records.h"
#include "ui_Spectrometer.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QString spectrometerDescription = QStringLiteral("SCI USB2Serial");

// Looks at the catalogue without touching the driver, so it can be asked while the port is open.
bool spectrometerListed()
{
    const std::vector<orv::PortInfo> ports = orv::list_ports();
    return std::any_of(ports.begin(), ports.end(), [](const orv::PortInfo &port) {
        return QString::fromStdString(port.description).compare(spectrometerDescription, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

Spectrometer::Spectrometer(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Spectrometer)
{
    ui->setupUi(this);
    connect(this, &Spectrometer::showMessage, this, &Spectrometer::appendMessage, Qt::DirectConnection);
    // The status reply arrives after detectDevice has returned, and enables the controls once
    // more.
    connect(&spectrometer, &kq::Spectrometer::deviceConnectionSuccess, this, [this] {
        setControlsEnabled(true);
        emit showMessage(tr("Device status query <a style=\"color: Green;\">succeeded</a>!"));
    }, Qt::DirectConnection);
    connect(&spectrometer, &kq::Spectrometer::newMessage, this, &Spectrometer::showMessage);
    connect(&spectrometer, &kq::Spectrometer::newData, this, &Spectrometer::newData);
    connect(DeviceChangeSource::instance(), &DeviceChangeSource::devicesChanged, this, &Spectrometer::devicesChanged);
    // Only the button is hidden: its slot is still called by newData to print each spectrum.
    ui->pushButton_print->hide();
}

Spectrometer::~Spectrometer()
{
    delete ui;
}

void Spectrometer::setControlsEnabled(bool enabled)
{
    ui->pushButton_configutation->setEnabled(enabled);
    ui->pushButton_white_calibration->setEnabled(enabled);
    ui->pushButton_black_calibration->setEnabled(enabled);
    ui->pushButton_print->setEnabled(enabled);
    ui->toolButton_measure->setEnabled(enabled);
    ui->lineEdit_name->setEnabled(enabled);
}

void Spectrometer::detectDevice()
{
    ui->lineEdit_name->clear();
    ui->textEdit_message->clear();
    setControlsEnabled(false);
    // Closed before the search so that the old port is released and open() below starts with a new
    // one. The search must precede open(), which uses the location that findPort stored.
    spectrometer.close();
    m_spectrometerFound = spectrometer.findPort(spectrometerDescription);
    ui->comboBox_spectro->clear();
    if (!m_spectrometerFound) {
        emit showMessage(tr("<a style=\"color: Red;\">Failed</a> to find the spectrometer device, please confirm that "
                            "the device is connected properly!"));
        return;
    }
    ui->comboBox_spectro->addItem(spectrometerDescription);
    emit showMessage(tr("The spectrometer device is connected <a style=\"color: Green;\">properly</a>!"));
    if (!spectrometer.open()) {
        emit showMessage(tr("Spectrometer device connection <a style=\"color: Red;\">failed</a>!"));
        return;
    }
    // This only sends the query; the answer comes back through deviceConnectionSuccess once the
    // event loop runs.
    spectrometer.queryStatus();
    setControlsEnabled(true);
    emit showMessage(tr("Spectrometer device connected <a style=\"color: Green;\">successfully</a>!"));
}

void Spectrometer::deviceChanged(bool added)
{
    if (added) {
        detectDevice();
        return;
    }
    ui->lineEdit_name->clear();
    setControlsEnabled(false);
    emit showMessage(tr("Spectrometer device removed!"));
}

// The device-change source tells only that something changed; whether the instrument came or
// went is read from the port catalogue.
void Spectrometer::devicesChanged()
{
    // While the instrument is listed, any serial change repeats the whole detection, which also
    // clears the name and the log. The flag lets a removal be reported once: with the instrument
    // gone, a second change finds it false and does nothing.
    if (spectrometerListed()) {
        deviceChanged(true);
    } else if (m_spectrometerFound) {
        m_spectrometerFound = false;
        deviceChanged(false);
    }
}

bool Spectrometer::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QWidget::nativeEvent(eventType, message, result);
}

// Logged messages were translated when they were written and retranslateUi does not reach them, so
// the log is emptied.
void Spectrometer::updateLanguage()
{
    ui->textEdit_message->clear();
    ui->retranslateUi(this);
}

void Spectrometer::on_pushButton_white_calibration_clicked()
{
    // True means that the request was handed to the port. Whether the calibration worked is told
    // by a later message from the driver.
    const bool sent = spectrometer.whiteCalibration();
    emit showMessage(sent ? tr("The spectrometer whiteboard correction command was sent "
                               "<a style=\"color: Green;\">successful</a>!")
                          : tr("Spectrometer whiteboard calibration <a style=\"color: Red;\">failed</a>!"));
}

void Spectrometer::on_pushButton_black_calibration_clicked()
{
    const bool sent = spectrometer.blackCalibration();
    emit showMessage(sent ? tr("The spectrometer blackboard correction command was sent "
                               "<a style=\"color: Green;\">successful</a>!")
                          : tr("Spectrometer blackboard calibration <a style=\"color: Red;\">failed</a>!"));
}

void Spectrometer::on_toolButton_measure_clicked()
{
    // The name is required because the measured spectrum enters the model under it.
    if (ui->lineEdit_name->text().isEmpty()) {
        emit showMessage(tr("<a style=\"color: Red;\">Please enter the spectral data name</a>!"));
        return;
    }
    spectrometer.measure();
}

void Spectrometer::on_pushButton_print_clicked()
{
    QString html = QStringLiteral("<h3>Spectral data:</h3><ul style=\"color: #FFB6C1;\">");
    // One list item per band, with the wavelength that belongs to its index; before the first
    // measurement the list is empty.
    for (int band = 0; band < spectrum.size(); ++band)
        html += QStringLiteral("<li>%1nm %2</li>").arg(tx::wavelengthOf(band)).arg(QString::number(spectrum[band]));
    ui->textEdit_message->append(html + QStringLiteral("</ul><br>"));
}

void Spectrometer::newData(QVector<double> values)
{
    spectrum = QVector<double>(tx::bandCount, 0.0);
    // Copies no more than both sides hold: with 32 bands, 20 values leave the last 12 at zero, and
    // of 40 values the last 8 are dropped.
    std::copy_n(values.cbegin(), std::min(values.size(), tx::bandCount), spectrum.begin());
    // The name and the matching box are read when the data arrives, not when the measurement was
    // requested, so a change made in between counts.
    handMeasurementToModel(spectrum, 0, ui->lineEdit_name->text(), kq::OriginNone,
                           ui->checkBox_is_auto_color_matching->isChecked());
    on_pushButton_print_clicked();
}

void Spectrometer::appendMessage(const QString &message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd hh:mm:ss:z"));
    // The two-argument form fills both places in one pass, so a "%1" inside the message is left as
    // it is.
    ui->textEdit_message->append(QStringLiteral("%1 %2").arg(time, message));
}
