/*
 * Builds a text report of colour strength, band by band, for the sample picked in a combo box
 * against the standard, and saves it. The illuminant is read from the model once, at construction,
 * and decides the colours and names shown. The caller fills the dialog through setStandard and
 * setSamples, but these feed only the display: Save takes the spectra from the model again by the
 * combo box index. Saving runs in steps, path, report, file, message, and ends at the first step
 * that fails.
 */
#include "ColorStrengthDialog.h"
#include "ui_ColorStrengthDialog.h"

#include "ColorIndices.h"
#include "CheckedFileWrite.h"
#include "FileChooser.h"
#include "MessageBox.h"
#include "PlainText.h"
#include "QualityControlEx.h"
#include "Records.h"

#include <QDir>
#include <QPixmap>

namespace {

QIcon colorIcon(const QColor &color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Numbers go through QString::arg, which writes a double with up to six significant digits, so
// 1.23456789 appears as 1.23457.
QString strengthText(const double (&strength)[tx::bandCount], double apparentStrength)
{
    QString text = QStringLiteral("[Color strength]\r\n");
    for (int i = 0; i < tx::bandCount; ++i)
        text += QStringLiteral("%1nm = %2\r\n").arg(tx::wavelengthOf(i)).arg(strength[i]);
    text += QStringLiteral("[Apparent Strength]\r\nApparent Strength = %1").arg(apparentStrength);
    return text;
}

} // namespace

ColorStrengthDialog::ColorStrengthDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ColorStrengthDialog)
    , illuminantIndex(kq::QualityControlEx::instance()->checkedId())
{
    // The widgets exist only after setupUi, so the wavelengths can be filled in only afterwards.
    ui->setupUi(this);
    fillWavelengths();
}

ColorStrengthDialog::~ColorStrengthDialog()
{
    delete ui;
}

void ColorStrengthDialog::fillWavelengths()
{
    QStringList bands;
    for (int i = 0; i < tx::bandCount; ++i)
        bands << QStringLiteral("%1 nm").arg(tx::wavelengthOf(i));
    ui->comboBox_from->addItems(bands);
    ui->comboBox_to->addItems(bands);
    ui->comboBox_to->setCurrentIndex(bands.size() - 1);
}

void ColorStrengthDialog::setStandard(const kq::SampleEx &standard)
{
    QPalette palette = ui->widget_standar->palette();
    // The colour is put into the Base role, so the widget's background role must be Base too for
    // the colour to become its background.
    palette.setBrush(QPalette::Base, QBrush(standard.color(illuminantIndex)));
    ui->widget_standar->setBackgroundRole(QPalette::Base);
    ui->widget_standar->setPalette(palette);
    ui->widget_standar->setToolTip(plainToolTip(standard.name(illuminantIndex)));
}

void ColorStrengthDialog::setSamples(const QVector<kq::SampleEx> &samples)
{
    // Entries must be added in the order of the model's samples, because the position in the combo
    // box is later used as the index into that list.
    for (const kq::SampleEx &sample : samples)
        ui->comboBox_sample->addItem(colorIcon(sample.color(illuminantIndex)), sample.name(illuminantIndex));
}

void ColorStrengthDialog::on_pushButton_cancel_clicked()
{
    close();
}

void ColorStrengthDialog::on_pushButton_save_clicked()
{
    // An empty path means the user cancelled, so nothing is computed and no message appears.
    const QString path = chooseFile();
    if (path.isEmpty())
        return;
    QString text;
    double apparentStrength = 0.0;
    // The report is made before the file is touched, so unusable spectra leave an existing file at
    // that path as it was.
    if (!strengthReport(ui->comboBox_sample->currentIndex(), &text, &apparentStrength))
        return;
    if (!writeFile(path, text))
        return;
    informationBox(QStringLiteral("Apparent Strength = %1").arg(apparentStrength));
}

QString ColorStrengthDialog::chooseFile()
{
    const QString caption = tr("save file");
    const QString folder = QDir::homePath() + QStringLiteral("/desktop");
    const QString filter = QStringLiteral("*.txt");
    return FileChooser::saveFileName(this, caption, folder, filter);
}

// The model is read when Save is pressed, not when the dialog was filled.
bool ColorStrengthDialog::strengthReport(int sampleIndex, QString *text, double *apparentStrength) const
{
    const kq::QualityControlEx *model = kq::QualityControlEx::instance();
    // An empty combo box gives index -1, and the model's list may have become shorter than the
    // combo box, so both ends are checked before at() is called.
    if (!model->hasStandarSample() || sampleIndex < 0 || sampleIndex >= model->samples().size())
        return false;
    const tx::sample standard = model->standarSamples().first().sample();
    const tx::sample sample = model->samples().at(sampleIndex).sample();
    // An entry typed as coordinates has no spectrum: its zeros are no reflectances.
    const int band = standard.flag_spec && sample.flag_spec
                         ? unusableStrengthBand(standard.reflectance, sample.reflectance)
                         : 0;
    // A negative band means that all bands can be used. When either entry has no spectrum, band is
    // 0, so the warning names the first wavelength.
    if (band >= 0) {
        warningBox(tr("The colour strength needs the spectra of the standard and the sample, with "
                      "reflectances above 0 % and below 100 %: %1 nm cannot be used.")
                       .arg(tx::wavelengthOf(band)));
        return false;
    }
    double strength[tx::bandCount];
    *apparentStrength = colorStrength(standard.reflectance, sample.reflectance, strength);
    *text = strengthText(strength, *apparentStrength);
    return true;
}

bool ColorStrengthDialog::writeFile(const QString &path, const QString &text)
{
    QString error;
    // The text is encoded as UTF-8; on failure the error text is shown below the path, and the
    // false result keeps the success message from appearing.
    if (tx::writeFileWhole(path, text.toUtf8(), &error))
        return true;
    warningBox(tr("The file could not be saved:") + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + error);
    return false;
}
