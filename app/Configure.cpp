#include "Configure.h"
#include "ui_Configure.h"

#include "AppFolder.h"
#include "CreateDatabase.h"
#include "MessageBox.h"
#include "Settings.h"
#include "Sqlite.h"
#include "TxSql.h"
#include "illuminant.h"
#include "observer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMovie>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>

#include <utility>
#include <vector>

namespace tx::gui {

namespace {

// A signed decimal number with an optional exponent; while typing, a field may hold what
// could still grow into one.
const QString numberPattern = QStringLiteral("^[+-]?([0-9]*[.]?[0-9]+|[0-9]+[.]?[0-9]*)([eE][+-]?[0-9]+)?$");

const QString demoDatabase = QStringLiteral("Demo.sqlite");

// The twelve tolerance fields and their keys, in the order they are read and written.
struct ToleranceField
{
    const char *key;
    QLineEdit *Ui_Configure::*field;
};

const ToleranceField toleranceFields[] = {
    {"Common/tolerancesLow1", &Ui_Configure::lineEdit_low_dL},
    {"Common/tolerancesLow2", &Ui_Configure::lineEdit_low_da},
    {"Common/tolerancesLow3", &Ui_Configure::lineEdit_low_db},
    {"Common/tolerancesHigh1", &Ui_Configure::lineEdit_high_dL},
    {"Common/tolerancesHigh2", &Ui_Configure::lineEdit_high_da},
    {"Common/tolerancesHigh3", &Ui_Configure::lineEdit_high_db},
    {"Common/warningTolerancesLow1", &Ui_Configure::lineEdit_warning_low_dL},
    {"Common/warningTolerancesLow2", &Ui_Configure::lineEdit_warning_low_da},
    {"Common/warningTolerancesLow3", &Ui_Configure::lineEdit_warning_low_db},
    {"Common/warningTolerancesHigh1", &Ui_Configure::lineEdit_warning_high_dL},
    {"Common/warningTolerancesHigh2", &Ui_Configure::lineEdit_warning_high_da},
    {"Common/warningTolerancesHigh3", &Ui_Configure::lineEdit_warning_high_db},
};

// The first-run values, in the order they are written.
const std::vector<std::pair<QString, QVariant>> &defaultSettings()
{
    static const std::vector<std::pair<QString, QVariant>> defaults = {
        {QStringLiteral("Setting/cfg"), true},
        {QStringLiteral("Common/tolerancesLow1"), 5},
        {QStringLiteral("Common/tolerancesLow2"), 5},
        {QStringLiteral("Common/tolerancesLow3"), 5},
        {QStringLiteral("Common/tolerancesHigh1"), 5},
        {QStringLiteral("Common/tolerancesHigh2"), 5},
        {QStringLiteral("Common/tolerancesHigh3"), 5},
        {QStringLiteral("Common/warningTolerancesLow1"), 5},
        {QStringLiteral("Common/warningTolerancesLow2"), 5},
        {QStringLiteral("Common/warningTolerancesLow3"), 5},
        {QStringLiteral("Common/warningTolerancesHigh1"), 5},
        {QStringLiteral("Common/warningTolerancesHigh2"), 5},
        {QStringLiteral("Common/warningTolerancesHigh3"), 5},
        {QStringLiteral("Database/dbName"), QString()},
        {QStringLiteral("Illuminant/illuminant1"), 0},
        {QStringLiteral("Illuminant/illuminant2"), 0},
        {QStringLiteral("Illuminant/illuminant3"), 0},
        {QStringLiteral("Observer/observer"), 0},
        {QStringLiteral("MatchColor/dE"), 0.2},
        {QStringLiteral("MatchColor/iteration"), 1},
        {QStringLiteral("MatchColor/quantityForFormulation"), 100},
        {QStringLiteral("MatchColor/maximumQuantityToAdd"), 100},
        {QStringLiteral("Cie/system"), 0},
        {QStringLiteral("Cie/diff"), 0},
        {QStringLiteral("Language/type"), 0},
    };
    return defaults;
}

QStringList fromUtf8(const QList<QByteArray> &names)
{
    QStringList list;
    for (const QByteArray &name : names)
        list << QString::fromUtf8(name);
    return list;
}

QString shown(double value)
{
    return QString::number(value, 'g', 6);
}

void showRow(QComboBox *box, int row)
{
    box->setCurrentIndex(row);
}

} // namespace

Configure::Configure(QWidget *parent)
    : QDialog(parent), ui(new Ui::Configure)
{
    ui->setupUi(this);
    initValidators();
    initialize();
    startAnimation();
}

Configure::~Configure()
{
    delete ui;
}

void Configure::startAnimation()
{
    auto *movie = new QMovie(QStringLiteral(":/Gif/001-magic_cube.gif"), QByteArray(), this);
    qDebug() << "Configure animation" << movie->fileName() << movie->isValid();
    ui->label_movie->setMovie(movie);
    movie->start();
}

void Configure::initValidators()
{
    auto *validator = new QRegularExpressionValidator(QRegularExpression(numberPattern), this);
    for (const ToleranceField &entry : toleranceFields)
        (ui->*entry.field)->setValidator(validator);
    for (QLineEdit *field : {ui->lineEdit_dE, ui->lineEdit_iteration_number, ui->lineEdit_quantity_for_formulation,
                             ui->lineEdit_maximum_quantity_to_add})
        field->setValidator(validator);
}

bool Configure::isConfigured()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Setting/cfg"), false).toBool();
}

// Keys set before the dialog was first opened (a language chosen in the menu, a database
// chosen by hand) stay as they are.
void Configure::writeDefaults()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    for (const auto &[key, value] : defaultSettings()) {
        if (key == QLatin1String("Setting/cfg") || !settings.contains(key))
            settings.setValue(key, value);
    }
}

void Configure::initialize()
{
    if (!isConfigured())
        writeDefaults();
    fillLists();
    loadSettings();
}

void Configure::fillLists()
{
    ui->comboBox_database_list->clear();
    ui->comboBox_database_list->addItems(databaseFiles());
    const QStringList illuminants = fromUtf8(IlluminantTables::instance().names());
    for (QComboBox *box : {ui->comboBox_illuminant1_list, ui->comboBox_illuminant2_list, ui->comboBox_illuminant3_list}) {
        box->clear();
        box->addItems(illuminants);
    }
    ui->comboBox_observer_list->clear();
    ui->comboBox_observer_list->addItems(fromUtf8(ObserverTables::instance().names()));
    // Connected before the systems are listed, so that listing them fills the formulas of
    // the first system, and every later choice of system refills them.
    connect(ui->comboBox_system_list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int system) {
        ui->comboBox_diff_list->clear();
        ui->comboBox_diff_list->addItems(differenceFormulaNames(static_cast<unsigned int>(system)));
    });
    ui->comboBox_system_list->clear();
    ui->comboBox_system_list->addItems(colorSystemNames());
}

void Configure::loadSettings()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    for (const ToleranceField &entry : toleranceFields)
        (ui->*entry.field)->setText(shown(settings.value(QLatin1String(entry.key), 5.0).toDouble()));
    const QString database = settings.value(QStringLiteral("Database/dbName"), QString()).toString();
    showRow(ui->comboBox_database_list,
            ui->comboBox_database_list->findText(database, Qt::MatchExactly | Qt::MatchCaseSensitive));
    showRow(ui->comboBox_illuminant1_list, settings.value(QStringLiteral("Illuminant/illuminant1"), 0).toInt());
    showRow(ui->comboBox_illuminant2_list, settings.value(QStringLiteral("Illuminant/illuminant2"), 0).toInt());
    showRow(ui->comboBox_illuminant3_list, settings.value(QStringLiteral("Illuminant/illuminant3"), 0).toInt());
    showRow(ui->comboBox_observer_list, settings.value(QStringLiteral("Observer/observer"), 0).toInt());
    ui->lineEdit_dE->setText(shown(settings.value(QStringLiteral("MatchColor/dE"), 0.2).toDouble()));
    ui->lineEdit_iteration_number->setText(
        QString::number(settings.value(QStringLiteral("MatchColor/iteration"), 1).toInt()));
    ui->lineEdit_quantity_for_formulation->setText(
        shown(settings.value(QStringLiteral("MatchColor/quantityForFormulation"), 100).toDouble()));
    ui->lineEdit_maximum_quantity_to_add->setText(
        shown(settings.value(QStringLiteral("MatchColor/maximumQuantityToAdd"), 100).toDouble()));
    // The system first: choosing it refills the formulas the stored formula indexes.
    showRow(ui->comboBox_system_list, settings.value(QStringLiteral("Cie/system"), 0).toInt());
    showRow(ui->comboBox_diff_list, settings.value(QStringLiteral("Cie/diff"), 0).toInt());
}

namespace {

// Text that is no number saves as 0; so does a number past the range of a double, which
// Qt reads as infinity while it reports the conversion as failed.
double enteredNumber(const QLineEdit *field)
{
    bool ok = false;
    const double value = field->text().toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

void Configure::saveSettings()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    for (const ToleranceField &entry : toleranceFields)
        settings.setValue(QLatin1String(entry.key), enteredNumber(ui->*entry.field));
    settings.setValue(QStringLiteral("Database/dbName"), ui->comboBox_database_list->currentText().trimmed());
    settings.setValue(QStringLiteral("Illuminant/illuminant1"), ui->comboBox_illuminant1_list->currentIndex());
    settings.setValue(QStringLiteral("Illuminant/illuminant2"), ui->comboBox_illuminant2_list->currentIndex());
    settings.setValue(QStringLiteral("Illuminant/illuminant3"), ui->comboBox_illuminant3_list->currentIndex());
    settings.setValue(QStringLiteral("Observer/observer"), ui->comboBox_observer_list->currentIndex());
    settings.setValue(QStringLiteral("MatchColor/dE"), enteredNumber(ui->lineEdit_dE));
    settings.setValue(QStringLiteral("MatchColor/iteration"), ui->lineEdit_iteration_number->text().toInt(nullptr, 10));
    settings.setValue(QStringLiteral("MatchColor/quantityForFormulation"),
                      enteredNumber(ui->lineEdit_quantity_for_formulation));
    settings.setValue(QStringLiteral("MatchColor/maximumQuantityToAdd"),
                      enteredNumber(ui->lineEdit_maximum_quantity_to_add));
    settings.setValue(QStringLiteral("Cie/system"), ui->comboBox_system_list->currentIndex());
    settings.setValue(QStringLiteral("Cie/diff"), ui->comboBox_diff_list->currentIndex());
}

void Configure::on_pushButton_ok_clicked()
{
    saveSettings();
    emit cfgChange();
    close();
}

void Configure::on_pushButton_cancel_clicked()
{
    close();
}

void Configure::on_pushButton_create_clicked()
{
    CreateDatabase nameDialog;
    nameDialog.setWindowTitle(tr("Create database"));
    if (nameDialog.exec() != QDialog::Accepted)
        return;
    const QString name = nameDialog.databaseName();
    kq::Sqlite creator;
    if (!creator.createDatabase(name)) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("create database failed!!"), QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        execMessageBox(box);
        return;
    }
    ui->comboBox_database_list->insertItem(0, name + QStringLiteral(".sqlite"));
    ui->comboBox_database_list->setCurrentIndex(0);
}

void Configure::on_pushButton_delete_clicked()
{
    const QString name = ui->comboBox_database_list->currentText().trimmed();
    if (name == demoDatabase) {
        QMessageBox box(QMessageBox::Information, tr("warnning"), tr("this database can't be deleted!!"),
                        QMessageBox::Ok, this);
        execMessageBox(box);
        return;
    }
    // Only a file the folder lists now: the text of the box is no path to follow.
    if (databaseFiles().contains(name))
        removeDatabase(name);
}

void Configure::removeDatabase(const QString &name)
{
    const QString path = tx::applicationFolder() + QStringLiteral("/Databases/") + name;
    if (!QFileInfo::exists(path))
        return;
    kq::TxSql::instance().close();
    if (!QFile::remove(path))
        return;
    ui->comboBox_database_list->removeItem(ui->comboBox_database_list->currentIndex());
    if (ui->comboBox_database_list->count() > 0)
        ui->comboBox_database_list->setCurrentIndex(0);
}

} // namespace tx::gui
