/*
 * Runs the dialog that edits the settings and the list of database files. Opening it writes
 * missing defaults when the program has not been configured yet, fills the lists and then selects
 * the stored rows, which needs the lists to be complete. OK stores every field and then announces
 * the change, while Cancel only closes. Creating or deleting a database acts on the files at once,
 * whichever button closes the dialog later.
 */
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


namespace tx::gui {

namespace {

// A signed decimal number with an optional exponent; while typing, a field may hold what
// could still grow into one.
const QString numberPattern = QStringLiteral("^[+-]?([0-9]*[.]?[0-9]+|[0-9]+[.]?[0-9]*)([eE][+-]?[0-9]+)?$");

// Deleting compares the chosen name with this one and refuses a match.
const QString demoDatabase = QStringLiteral("Demo.sqlite");

// The twelve tolerance fields and their keys, in the order they are read and written.
struct ToleranceField
{
    tx::Setting setting;
    // A pointer to member names the field without a dialog at hand; ui->*field then finds the
    // widget in the dialog that is open.
    QLineEdit *Ui_Configure::*field;
};

// Validating, loading and saving all walk this table, so a row added here is covered by all three.
const ToleranceField toleranceFields[] = {
    {tx::Setting::TolerancesLow1, &Ui_Configure::lineEdit_low_dL},
    {tx::Setting::TolerancesLow2, &Ui_Configure::lineEdit_low_da},
    {tx::Setting::TolerancesLow3, &Ui_Configure::lineEdit_low_db},
    {tx::Setting::TolerancesHigh1, &Ui_Configure::lineEdit_high_dL},
    {tx::Setting::TolerancesHigh2, &Ui_Configure::lineEdit_high_da},
    {tx::Setting::TolerancesHigh3, &Ui_Configure::lineEdit_high_db},
    {tx::Setting::WarningTolerancesLow1, &Ui_Configure::lineEdit_warning_low_dL},
    {tx::Setting::WarningTolerancesLow2, &Ui_Configure::lineEdit_warning_low_da},
    {tx::Setting::WarningTolerancesLow3, &Ui_Configure::lineEdit_warning_low_db},
    {tx::Setting::WarningTolerancesHigh1, &Ui_Configure::lineEdit_warning_high_dL},
    {tx::Setting::WarningTolerancesHigh2, &Ui_Configure::lineEdit_warning_high_da},
    {tx::Setting::WarningTolerancesHigh3, &Ui_Configure::lineEdit_warning_high_db},
};

QStringList fromUtf8(const QList<QByteArray> &names)
{
    QStringList list;
    for (const QByteArray &name : names)
        list << QString::fromUtf8(name);
    return list;
}

QString shown(double value)
{
    // Six significant digits: 0.1234567 is shown as 0.123457, and that text is what OK turns back
    // into a number.
    return QString::number(value, 'g', 6);
}

void showRow(QComboBox *box, int row)
{
    // Row -1, which findText() returns for a name not in the box, leaves it without a selection.
    box->setCurrentIndex(row);
}

} // namespace

Configure::Configure(QWidget *parent)
    : QDialog(parent), ui(new Ui::Configure)
{
    // This creates the widgets that the calls below reach through ui. It also connects the
    // on_..._clicked slots by name, so a button renamed in the form needs its slot renamed as
    // well.
    ui->setupUi(this);
    initValidators();
    initialize();
    startAnimation();
}

Configure::~Configure()
{
    // Frees only the structure of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void Configure::startAnimation()
{
    // The dialog is the parent because setMovie() does not take ownership; the movie is destroyed
    // with the dialog.
    auto *movie = new QMovie(QStringLiteral(":/Gif/001-magic_cube.gif"), QByteArray(), this);
    qDebug() << "Configure animation" << movie->fileName() << movie->isValid();
    ui->label_movie->setMovie(movie);
    movie->start();
}

void Configure::initValidators()
{
    // One validator serves all sixteen number fields. It belongs to the dialog, since a line edit
    // does not take ownership of its validator.
    auto *validator = new QRegularExpressionValidator(QRegularExpression(numberPattern), this);
    for (const ToleranceField &entry : toleranceFields)
        (ui->*entry.field)->setValidator(validator);
    for (QLineEdit *field : {ui->lineEdit_dE, ui->lineEdit_iteration_number, ui->lineEdit_quantity_for_formulation,
                             ui->lineEdit_maximum_quantity_to_add})
        field->setValidator(validator);
}

bool Configure::isConfigured()
{
    return tx::readSetting(tx::Setting::Configured).toBool();
}

// Keys set before the dialog was first opened (a language chosen in the menu, a database
// chosen by hand) stay as they are.
void Configure::writeDefaults()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    for (const tx::SettingEntry &entry : tx::settingTable()) {
        // This key is set whatever it held before, so the next dialog finds isConfigured() true
        // and leaves the defaults alone.
        if (entry.setting == tx::Setting::Configured)
            settings.setValue(entry.key, true);
        else if (!settings.contains(entry.key))
            settings.setValue(entry.key, entry.defaultValue);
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
    // The rows keep the order of the table, so a row number is itself the position that gets
    // stored.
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
        // Without the clearing, the formulas of the earlier system would stay in front. Filling an
        // empty box makes its first row current, so a new system starts with its formula 0.
        ui->comboBox_diff_list->clear();
        // An emptied system box reports -1. The cast makes a very large number of it, for which
        // the formulas of system 0 are returned.
        ui->comboBox_diff_list->addItems(differenceFormulaNames(static_cast<unsigned int>(system)));
    });
    ui->comboBox_system_list->clear();
    ui->comboBox_system_list->addItems(colorSystemNames());
}

void Configure::loadSettings()
{
    for (const ToleranceField &entry : toleranceFields)
        (ui->*entry.field)->setText(shown(tx::readSetting(entry.setting).toDouble()));
    const QString database = tx::readSetting(tx::Setting::DatabaseName).toString();
    // The match is exact and minds case, so a name that merely resembles the stored one is not
    // selected in its place.
    showRow(ui->comboBox_database_list,
            ui->comboBox_database_list->findText(database, Qt::MatchExactly | Qt::MatchCaseSensitive));
    showRow(ui->comboBox_illuminant1_list, tx::readSetting(tx::Setting::Illuminant1).toInt());
    showRow(ui->comboBox_illuminant2_list, tx::readSetting(tx::Setting::Illuminant2).toInt());
    showRow(ui->comboBox_illuminant3_list, tx::readSetting(tx::Setting::Illuminant3).toInt());
    showRow(ui->comboBox_observer_list, tx::readSetting(tx::Setting::Observer).toInt());
    ui->lineEdit_dE->setText(shown(tx::readSetting(tx::Setting::MatchColorDE).toDouble()));
    ui->lineEdit_iteration_number->setText(QString::number(tx::readSetting(tx::Setting::MatchColorIteration).toInt()));
    ui->lineEdit_quantity_for_formulation->setText(
        shown(tx::readSetting(tx::Setting::QuantityForFormulation).toDouble()));
    ui->lineEdit_maximum_quantity_to_add->setText(shown(tx::readSetting(tx::Setting::MaximumQuantityToAdd).toDouble()));
    // The system first: choosing it refills the formulas the stored formula indexes.
    showRow(ui->comboBox_system_list, tx::readSetting(tx::Setting::CieSystem).toInt());
    // With system 1 stored the box now holds three formulas, and a stored 2 selects CMC.
    showRow(ui->comboBox_diff_list, tx::readSetting(tx::Setting::CieDiff).toInt());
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
    // The lambda refers to the local settings object, so it must not be kept beyond this function.
    const auto store = [&settings](tx::Setting setting, const QVariant &value) {
        settings.setValue(tx::settingKey(setting), value);
    };
    for (const ToleranceField &entry : toleranceFields)
        store(entry.setting, enteredNumber(ui->*entry.field));
    store(tx::Setting::DatabaseName, ui->comboBox_database_list->currentText().trimmed());
    // Rows are stored, not names: D65 is saved as 5. Changing the order of the table would give
    // files already written another meaning.
    store(tx::Setting::Illuminant1, ui->comboBox_illuminant1_list->currentIndex());
    store(tx::Setting::Illuminant2, ui->comboBox_illuminant2_list->currentIndex());
    store(tx::Setting::Illuminant3, ui->comboBox_illuminant3_list->currentIndex());
    store(tx::Setting::Observer, ui->comboBox_observer_list->currentIndex());
    store(tx::Setting::MatchColorDE, enteredNumber(ui->lineEdit_dE));
    // toInt() takes whole numbers only: 12 is saved as 12, while 2.5 or 1e3, which the validator
    // lets through, is saved as 0.
    store(tx::Setting::MatchColorIteration, ui->lineEdit_iteration_number->text().toInt(nullptr, 10));
    store(tx::Setting::QuantityForFormulation, enteredNumber(ui->lineEdit_quantity_for_formulation));
    store(tx::Setting::MaximumQuantityToAdd, enteredNumber(ui->lineEdit_maximum_quantity_to_add));
    store(tx::Setting::CieSystem, ui->comboBox_system_list->currentIndex());
    store(tx::Setting::CieDiff, ui->comboBox_diff_list->currentIndex());
}

void Configure::on_pushButton_ok_clicked()
{
    // Saving comes before the signal, so that whoever reacts to cfgChange can read the new values
    // from config.ini. The QSettings object is already destroyed by then, and its values are
    // written.
    saveSettings();
    emit cfgChange();
    close();
}

void Configure::on_pushButton_cancel_clicked()
{
    // Edits live only in the widgets until saveSettings() runs, so closing is enough to drop them.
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
    // A failure is reported and leaves both the list and the selection as they were.
    if (!creator.createDatabase(name)) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("create database failed!!"), QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        execMessageBox(box);
        return;
    }
    // The box holds file names with their suffix, as databaseFiles() returns them, so Test is
    // added as Test.sqlite. It stands first until a new dialog fills the list in sorted order.
    ui->comboBox_database_list->insertItem(0, name + QStringLiteral(".sqlite"));
    // This only selects the database; DatabaseName in config.ini changes when OK is pressed.
    ui->comboBox_database_list->setCurrentIndex(0);
}

void Configure::on_pushButton_delete_clicked()
{
    const QString name = ui->comboBox_database_list->currentText().trimmed();
    // Tested before the folder is looked at, so the message appears whether or not the demo file
    // exists.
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

// Expects a bare name that databaseFiles() lists, which the caller has checked, and which is also
// the current text of the box.
void Configure::removeDatabase(const QString &name)
{
    const QString path = tx::applicationFolder() + QStringLiteral("/Databases/") + name;
    if (!QFileInfo::exists(path))
        return;
    // Windows does not normally let a file be removed while it is open, so the connection goes
    // first. It stays closed here even when the removal fails.
    kq::TxSql::instance().close();
    // The row is taken out only after the file is gone, so a failed removal leaves the database in
    // the list.
    if (!QFile::remove(path))
        return;
    // Removes the current row without looking for the name, so the selection must not change
    // between the click and this point.
    ui->comboBox_database_list->removeItem(ui->comboBox_database_list->currentIndex());
    if (ui->comboBox_database_list->count() > 0)
        ui->comboBox_database_list->setCurrentIndex(0);
}

} // namespace tx::gui
