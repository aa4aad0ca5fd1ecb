#include "Characterization.h"
#include "ui_Characterization.h"

#include "CharacterizationCalculation.h"
#include "ColorantStore.h"
#include "LetdownTable.h"
#include "MessageBox.h"
#include "TxComboxBox.h"
#include "TxSql.h"
#include "txComboBox2.h"

#include <QDebug>
#include <QIcon>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>

namespace {

const QString spectres = QStringLiteral("SPECTRES");

using kq::model;

kq::TxSql &database()
{
    return kq::TxSql::instance();
}

// The first item whose text equals text, letter case included; -1 for none.
int exactItem(const QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text)
            return i;
    }
    return -1;
}

// The same for an item whose text without surrounding blanks equals text.
int trimmedItem(const QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).trimmed() == text)
            return i;
    }
    return -1;
}

void setAllFlags(tx::letdown &record)
{
    std::fill(std::begin(record.flag_use_K), std::end(record.flag_use_K), 1);
    std::fill(std::begin(record.flag_use_S), std::end(record.flag_use_S), 1);
}

} // namespace

Characterization::Characterization(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::Characterization),
      letdowns(&model().letdowns()),
      letdownIdentities(&model().letdownIdentities()),
      letdownTables(&model().letdownTables()),
      letdownSources(&model().letdownSources()),
      colorant(&model().colorant())
{
    identity.clear();
    ui->setupUi(this);
    setTableHeader();
    fillFitModels();
    setConcentrationValidator();
    // Completion would turn a typed beginning into a stored name, and choosing that name
    // loads it over the working set; the list still offers every name to pick.
    ui->comboBox_colorant->setCompleter(nullptr);
    ui->comboBox_colorant_file->setCompleter(nullptr);

    connect(ui->comboBox_letdown, &TxComboxBox::dropListWidgetCurvesData, this, &Characterization::letdownChange);
    ksGroup.addButton(ui->radioButton_k, 0);
    ksGroup.addButton(ui->radioButton_s, 1);
    connect(&ksGroup, &QButtonGroup::idClicked, this, [this](int) { redrawTable(); });
    temporaryVerification = false;
    connect(ui->comboBox_colorant, &txComboBox2::editFinished, this, &Characterization::colorEditFinish);
    connect(ui->comboBox_colorant_file, &txComboBox2::editFinished, this, &Characterization::colorFileEditFinish);
    connect(&model(), &kq::QualityControlEx::deleteOrRollBack, this, [this](bool) { reloadAfterDatabaseEdit(); });
    connect(&model(), &kq::QualityControlEx::ksChanged, this, &Characterization::ksModify);
    connect(&database(), &kq::TxSql::databaseReleased, this, [this] {
        if (m_listsUnread)
            refreshLists();
    });
}

// A window destroyed while one of its boxes has the focus moves the focus away, and the box
// would report a finished edit to a window that is already half gone.
Characterization::~Characterization()
{
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    delete ui;
}

// Lists ----------------------------------------------------------------------------------

void Characterization::updateUi()
{
    QStringList colorantFiles;
    QStringList spectralFiles;
    m_listsUnread = !readFiles(colorantFiles, spectralFiles);
    reloadFileList(ui->comboBox_colorant_file, colorantFiles);
    ui->comboBox_colorant_file->setCurrentIndex(-1);
    reloadFileList(ui->comboBox_spectral_file, spectralFiles);
    ui->comboBox_spectral_file->setCurrentIndex(-1);
    ui->listWidget_curves->clear();
    curveNumeros.clear();
    ui->comboBox_colorant->setCurrentIndex(-1);
    ui->comboBox_colorant->clear();
    ui->comboBox_colorant_to_mix->clear();
    // The working set stays, so its letdowns stay listed, none of them current.
    fillLetdownBox();
}

void Characterization::reloadFileList(QComboBox *box, const QStringList &files)
{
    box->clear();
    QSignalBlocker blocker(box);
    box->addItems(files);
}

void Characterization::refreshLists()
{
    QStringList colorantFiles;
    QStringList spectralFiles;
    m_listsUnread = !readFiles(colorantFiles, spectralFiles);
    if (m_listsUnread)
        return;
    reloadKeepingChoice(ui->comboBox_colorant_file, colorantFiles);
    reloadKeepingChoice(ui->comboBox_spectral_file, spectralFiles);
}

bool Characterization::readFiles(QStringList &colorantFiles, QStringList &spectralFiles)
{
    colorantFiles = database().colorantFiles();
    if (!database().passingFailure().isEmpty())
        return false;
    spectralFiles = database().spectralFiles();
    return database().passingFailure().isEmpty();
}

// Quietly: a choice made anew would refill the colorant box, take the file's K1 or load the
// colorant, each of which costs the working set.
void Characterization::reloadKeepingChoice(QComboBox *box, const QStringList &files)
{
    const QString chosen = box->currentText();
    QSignalBlocker blocker(box);
    box->clear();
    box->addItems(files);
    box->setCurrentIndex(exactItem(box, chosen));
    // A typed name of a new file stays in the box.
    if (box->currentIndex() < 0 && box->isEditable())
        box->setEditText(chosen);
}

void Characterization::fillLetdownBox()
{
    QSignalBlocker blocker(ui->comboBox_letdown);
    ui->comboBox_letdown->clear();
    for (const kq::ColorantIdentity &curve : qAsConst(*letdownIdentities))
        ui->comboBox_letdown->addItem(QIcon(), curve.label().isEmpty() ? curve.name() : curve.label());
    ui->comboBox_letdown->setCurrentIndex(-1);
}

void Characterization::reloadAfterDatabaseEdit()
{
    updateUi();
    ui->tableWidget->clearContents();
}

void Characterization::setSpectralFile(const QString &file)
{
    ui->comboBox_spectral_file->setCurrentText(file);
}

void Characterization::setColorant(const QString &file, const QString &name)
{
    QComboBox *files = ui->comboBox_colorant_file;
    if (files->currentIndex() < 0) {
        reloadFileList(files, database().colorantFiles());
        // Appending to an empty box makes its first item current without a signal; from no
        // current item the choice below always reaches the file's slot.
        QSignalBlocker blocker(files);
        files->setCurrentIndex(-1);
    }
    const int found = exactItem(files, file);
    files->setCurrentIndex(found);
    // Without the file the colorant box still lists another file's colorants.
    if (found < 0)
        return;
    ui->comboBox_colorant->setCurrentIndex(exactItem(ui->comboBox_colorant, name));
}

void Characterization::updateLanguage()
{
    setTableHeader();
    fillFitModels();
    ui->retranslateUi(this);
}

void Characterization::fillFitModels()
{
    const QStringList models{tr("Linear"), tr("Polynomial 1"), tr("Polynomial 2"), tr("Polynomial 3"),
                             tr("Polynomial 4")};
    ui->comboBox_fitting_k_values->clear();
    ui->comboBox_fitting_k_values->addItems(models);
    ui->comboBox_fitting_k_values->setCurrentIndex(0);
    ui->comboBox_fitting_s_values->clear();
    ui->comboBox_fitting_s_values->addItems(models);
    ui->comboBox_fitting_s_values->setCurrentIndex(3);
}

void Characterization::on_comboBox_colorant_file_currentIndexChanged(const QString &text)
{
    if (ui->comboBox_colorant_file->currentIndex() < 0)
        return;
    QComboBox *colorants = ui->comboBox_colorant;
    QComboBox *mixed = ui->comboBox_colorant_to_mix;
    colorants->clear();
    mixed->clear();
    colorantFile = text;
    QStringList files;
    QStringList names;
    QVector<int> numeros;
    QVector<double> k1s;
    database().fileContents(QStringLiteral("MATIERES"), text, files, names, numeros, k1s);
    {
        QSignalBlocker colorantsBlocked(colorants);
        QSignalBlocker mixedBlocked(mixed);
        for (int i = 0; i < names.size(); ++i) {
            colorants->addItem(QIcon(), names[i], numeros[i]);
            mixed->addItem(QIcon(), names[i], numeros[i]);
        }
    }
    colorants->setCurrentIndex(-1);
    if (k1s.isEmpty())
        return;
    model().setK1(k1s.first());
    ui->lineEdit_k1->setText(QString::number(k1s.first() * 100, 'g', 6));
}

void Characterization::on_comboBox_colorant_currentIndexChanged(const QString &text)
{
    if (ui->comboBox_colorant->currentIndex() < 0 || text.isEmpty())
        return;
    const int numero = ui->comboBox_colorant->currentData(Qt::UserRole).toInt();
    identity.setNumero(numero);
    identity.setFile(ui->comboBox_colorant_file->currentText());
    identity.setName(text);
    colorantNumero = numero;
    colorantName = text;
    // An item the box took from typing has no number: nothing is stored under it.
    if (numero < 1)
        return;
    // Nothing of the colorant shown before may stay behind: its letdowns would be saved
    // under this colorant's name.
    clearWorkingSet();
    model().letdownSamples().clear();
    loadStoredColorant();
}

void Characterization::colorEditFinish(const QString &text)
{
    if (text.isEmpty())
        return;
    QComboBox *colorants = ui->comboBox_colorant;
    const int found = trimmedItem(colorants, text);
    if (found >= 0) {
        colorants->setCurrentIndex(found);
        identity.setNumero(colorants->currentData(Qt::UserRole).toInt());
        return;
    }
    // A name the file does not hold starts a new colorant, all of whose bands count.
    identity.setNumero(0);
    identity.setFile(ui->comboBox_colorant_file->currentText().trimmed());
    identity.setName(text);
    ui->radioButton_nature_other->setChecked(true);
    setAllOwnFlags();
}

void Characterization::colorFileEditFinish(const QString &text)
{
    const int found = trimmedItem(ui->comboBox_colorant_file, text);
    if (found >= 0) {
        ui->comboBox_colorant_file->setCurrentIndex(found);
        return;
    }
    ui->comboBox_colorant->clear();
    ui->comboBox_colorant_to_mix->clear();
}

void Characterization::on_comboBox_spectral_file_currentIndexChanged(const QString &text)
{
    if (ui->comboBox_spectral_file->currentIndex() < 0)
        return;
    ui->listWidget_curves->clear();
    QStringList files;
    QStringList names;
    QVector<double> unused;
    database().fileContents(spectres, text, files, names, curveNumeros, unused);
    ui->listWidget_curves->addItems(names);
}

// The chosen letdown ---------------------------------------------------------------------

bool Characterization::hasCurrentLetdown() const
{
    const int current = ui->comboBox_letdown->currentIndex();
    return current >= 0 && current < letdowns->size() && current < letdownIdentities->size()
           && current < letdownTables->size();
}

void Characterization::on_comboBox_letdown_currentIndexChanged(int index)
{
    if (index < 0 || !hasCurrentLetdown())
        return;
    fillTable(index);
    showLetdownConcentration(index);
    chooseColorantToMix(index);
}

void Characterization::showLetdownConcentration(int index)
{
    const double cc = letdowns->at(index).cc;
    ui->lineEdit_concentration_letdown->setText(LetdownTable::number(cc * 100));
    ui->lineEdit_concentration_colorant->setText(LetdownTable::number((1 - cc) * 100));
}

void Characterization::chooseColorantToMix(int index)
{
    QComboBox *box = ui->comboBox_colorant_to_mix;
    const int found = box->findData(letdownIdentities->at(index).mixNumero(), Qt::UserRole);
    if (found >= 0) {
        box->setCurrentIndex(found);
        return;
    }
    if (box->count() == 0) {
        box->setCurrentIndex(-1);
        return;
    }
    box->setCurrentIndex(0);
    (*letdownIdentities)[index].setMixNumero(box->itemData(0, Qt::UserRole).toInt());
}

void Characterization::on_comboBox_colorant_to_mix_currentIndexChanged(int index)
{
    if (index < 0 || !hasCurrentLetdown())
        return;
    const int current = ui->comboBox_letdown->currentIndex();
    (*letdownIdentities)[current].setMixNumero(ui->comboBox_colorant_to_mix->currentData(Qt::UserRole).toInt());
}

void Characterization::on_lineEdit_concentration_letdown_returnPressed()
{
}

void Characterization::on_lineEdit_concentration_letdown_editingFinished()
{
    QLineEdit *field = ui->lineEdit_concentration_letdown;
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return;
    const double typed = text.toDouble();
    if (!hasCurrentLetdown()) {
        field->clear();
        return;
    }
    tx::letdown &current = (*letdowns)[ui->comboBox_letdown->currentIndex()];
    if (typed < 0 || typed > 100) {
        // The stored value goes back before the box opens: the box takes the focus, and the
        // field then reports the end of an edit once more.
        field->setText(QString::number(current.cc * 100, 'f', 4));
        warningBox(tr("please insert the values(0 ~ 100)!"));
        return;
    }
    current.cc = typed / 100;
    ui->lineEdit_concentration_colorant->setText(LetdownTable::number(100 - typed));
}

void Characterization::on_pushButton_delete_all_clicked()
{
    clearWorkingSet();
    emit model().enableKSLessage(false);
}

void Characterization::clearWorkingSet()
{
    letdowns->clear();
    letdownIdentities->clear();
    letdownTables->clear();
    letdownOrigins.clear();
    letdownSources->clear();
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    ui->lineEdit_concentration_letdown->clear();
    ui->lineEdit_concentration_colorant->clear();
    ui->comboBox_letdown->clear();
    *colorant = tx::colorant();
    // The records hold letdowns of the set just emptied.
    model().clearRecordHistory();
}

// K and S ----------------------------------------------------------------------------------

void Characterization::on_pushButton_ks_clicked()
{
    if (!hasKSInputs())
        return;
    const int count = letdowns->size();
    if (count == 0)
        return;
    if (count == 1) {
        characterizeSingleLetdown();
        return;
    }
    if (refusesTooManyLetdowns(count) || refusesConcentrations())
        return;
    const tx::KSFitSettings settings = fitSettings();
    if (!settings.fittingOnly)
        computeMixComponents();
    tx::characterizeLetdowns(*colorant, letdowns->data(), letdownTables->data(), count, settings);
    if (hasCurrentLetdown())
        fillTable(ui->comboBox_letdown->currentIndex());
}

bool Characterization::hasKSInputs()
{
    if (ui->comboBox_colorant_file->currentText().trimmed().isEmpty()) {
        criticalBox(tr("please insert the color file!!"));
        return false;
    }
    if (ui->comboBox_colorant->currentText().trimmed().isEmpty()) {
        criticalBox(tr("please insert the color!!"));
        return false;
    }
    QLineEdit *field = ui->lineEdit_concentration_letdown;
    if (field->text().trimmed().toDouble() <= 0) {
        criticalBox(tr("please insert the  concentration!"));
        field->setFocus();
        return false;
    }
    return true;
}

void Characterization::characterizeSingleLetdown()
{
    tx::characterizeSingleLetdown(*colorant, (*letdowns)[0]);
    qDebug() << letdowns->at(0);
    fillTable(0);
    emit model().updateKSCurve();
}

// Every letdown's concentration is divided by, not only the one shown in the field.
bool Characterization::refusesConcentrations()
{
    const int unusable = tx::letdownWithoutConcentration(letdowns->constData(), letdowns->size());
    if (unusable < 0)
        return false;
    ui->comboBox_letdown->setCurrentIndex(unusable);
    const QString name = letdownIdentities->value(unusable).name();
    criticalBox(tr("The concentration of %1 must be above 0 and at most 100!").arg(name.toHtmlEscaped()));
    return true;
}

tx::KSFitSettings Characterization::fitSettings() const
{
    tx::KSFitSettings settings;
    settings.fitK = char(ui->comboBox_fitting_k_values->currentIndex());
    settings.fitS = char(ui->comboBox_fitting_s_values->currentIndex());
    settings.fittingOnly = ui->checkBox_fitting_only->isChecked();
    settings.sFromK = ui->checkBox_s_value_only->isChecked();
    settings.rootTest = ui->checkBox_test_on_the_root->isChecked() ? 1 : 0;
    return settings;
}

void Characterization::computeMixComponents()
{
    ColorantStore::addMixComponents(colorantFile, *letdowns, *letdownIdentities);
}

void Characterization::referenceLetdowns(int band, int &kReference, int &sReference) const
{
    tx::referenceLetdowns(letdowns->constData(), letdowns->size(), band, kReference, sReference);
}

// The K/S dialog changed K and S of a loaded set: compute again and show the predictions as
// temporary samples, which the next verification replaces.
void Characterization::ksModify()
{
    if (letdowns->isEmpty() || letdowns->size() != letdownSources->size())
        return;
    temporaryVerification = true;
    on_pushButton_ks_clicked();
    on_pushButton_verify_clicked();
    emit model().updateKSCurve();
}

// Verification ------------------------------------------------------------------------------

void Characterization::on_pushButton_verify_clicked()
{
    if (letdowns->isEmpty()) {
        // Left set, the flag would make the operator's next verification temporary.
        temporaryVerification = false;
        warningBox(tr("Unable to export empty data!"));
        return;
    }
    model().pushRecord();
    const QVector<double> saunderson = saundersonCoefficients();
    for (int i = 0; i < letdowns->size(); ++i)
        model().addSample(verificationSample(i, saunderson));
    temporaryVerification = false;
}

kq::SampleEx Characterization::verificationSample(int letdown, const QVector<double> &saunderson) const
{
    kq::SampleEx entry = tx::predictedLetdownSample(letdowns->at(letdown), *colorant, saunderson.constData(),
                                                    letdownIdentities->value(letdown).name(),
                                                    kq::OriginPredictedLetdown);
    entry.temporary = temporaryVerification;
    return entry;
}

// Letdown table --------------------------------------------------------------------------

void Characterization::setTableHeader()
{
    LetdownTable::setHeader(ui->tableWidget);
}

void Characterization::updateTableRowCount()
{
    LetdownTable::setRowCount(ui->tableWidget, letdowns->size());
}

void Characterization::fillTable(int letdown)
{
    LetdownTable::fill(ui->tableWidget, *letdowns, *letdownTables, *letdownIdentities, letdown,
                       ui->radioButton_k->isChecked());
}

void Characterization::redrawTable()
{
    ui->tableWidget->clearContents();
    if (hasCurrentLetdown())
        fillTable(ui->comboBox_letdown->currentIndex());
}

bool Characterization::refusesEmptyData()
{
    if (!letdowns->isEmpty() && hasCurrentLetdown())
        return false;
    warningBox(tr("Unable to manipulate empty data!"));
    return true;
}

void Characterization::setAllOwnFlags()
{
    for (tx::letdown &record : *letdowns)
        setAllFlags(record);
}

void Characterization::on_pushButton_use_all_clicked()
{
    if (refusesEmptyData())
        return;
    setAllOwnFlags();
    fillTable(ui->comboBox_letdown->currentIndex());
}

void Characterization::on_pushButton_used_clicked()
{
    markSelectedCells(1);
}

void Characterization::on_pushButton_not_used_clicked()
{
    markSelectedCells(0);
}

void Characterization::markSelectedCells(char flag)
{
    if (refusesEmptyData())
        return;
    const QList<QTableWidgetSelectionRange> ranges = ui->tableWidget->selectedRanges();
    if (ranges.isEmpty())
        return;
    const int current = ui->comboBox_letdown->currentIndex();
    LetdownTable::markCells(ranges.first(), (*letdowns)[current], (*letdownTables)[current], letdowns->size(),
                            ui->radioButton_k->isChecked(), flag);
    QSignalBlocker blocker(ui->tableWidget);
    fillTable(current);
}

// K1 and the input checks ----------------------------------------------------------------

void Characterization::on_pushButton_k1_clicked()
{
    if (!hasColorantNames())
        return;
    // Without a curve there is no darkest one, and K1 would become the upper limit.
    if (ui->listWidget_curves->count() == 0) {
        warningBox(tr("There is no curve to determine K1 from!"));
        return;
    }
    const QVector<double> internal = database().coefK2();
    if (internal.size() == 4) {
        model().setKa2(internal[0]);
        model().setKb2(internal[1]);
        model().setKc2(internal[2]);
        model().setKd2(internal[3]);
    } else if (!internal.isEmpty()) {
        warningBox(tr("ka2 kb2 kc2 kd2 query failed!"));
        return;
    }
    double lowest = 0;
    if (!readLowestReflectance(&lowest))
        return;
    qDebug() << lowest;
    const double k1 = tx::k1FromLowestReflectance(lowest);
    model().setK1(k1);
    storeK1(k1);
    ui->lineEdit_k1->setText(QString::number(k1 * 100, 'g', QLocale::FloatingPointShortest));
    tx::correctLetdowns(letdowns->data(), letdowns->size(), saundersonCoefficients().constData());
}

// False when a curve of the list has no complete stored spectrum.
bool Characterization::readLowestReflectance(double *lowest)
{
    QStringList names;
    for (int row = 0; row < ui->listWidget_curves->count(); ++row)
        names << ui->listWidget_curves->item(row)->text();
    return ColorantStore::lowestReflectance(ui->comboBox_spectral_file->currentText(), names, *lowest);
}

void Characterization::storeK1(double k1)
{
    QString error;
    if (!database().storeFileK1(ui->comboBox_colorant_file->currentText(), k1, &error))
        warningBox(error.toHtmlEscaped());
}

void Characterization::on_lineEdit_k1_returnPressed()
{
    const double typed = ui->lineEdit_k1->text().toDouble() * 0.01;
    if (typed < 0.001 || typed > 0.04)
        warningBox(tr("Incorrect K1 value!"));
}

void Characterization::on_lineEdit_price_returnPressed()
{
    const QString text = ui->lineEdit_price->text().trimmed();
    if (text.isEmpty())
        return;
    const double price = text.toDouble();
    if (price > 0)
        colorant->price = price;
    else
        criticalBox(tr("please input the price!!"));
}

void Characterization::setConcentrationValidator()
{
    // 0 to 100 without leading zeros, up to four decimals; 100.5 passes and is refused by
    // the range check.
    const QRegularExpression pattern(QStringLiteral("^(\\d|[1-9]\\d|100)(\\.\\d{1,4})?$"));
    auto *validator = new QRegularExpressionValidator(pattern, this);
    ui->lineEdit_concentration_letdown->setValidator(validator);
    ui->lineEdit_concentration_colorant->setValidator(validator);
}

// Saving ----------------------------------------------------------------------------------

// All tables or none: the colorant's number, the new list items and the message come only
// after the database has committed. A refused or failed save keeps the working set, so that
// the same button stores it once the cause is gone.
void Characterization::on_pushButton_save_clicked()
{
    if (refusesToSave())
        return;
    int numero = identity.numero();
    QString error;
    switch (ColorantStore::save(workingSet(), numero, &error)) {
    case ColorantStore::Saved::Stored:
        takeSavedNumero(numero);
        informationBox(tr("Save success"));
        reloadColorantFiles(true);
        return;
    case ColorantStore::Saved::Refused:
        warningBox(error);
        return;
    case ColorantStore::Saved::Failed:
        qDebug().noquote() << "submit error:" << error;
        const QString reason = database().passingFailure();
        informationBox(reason.isEmpty() ? tr("Save failed!") : tr("Save failed!") + QLatin1Char('\n') + reason);
        reloadColorantFiles(reason.isEmpty());
        return;
    }
}

// The identity is what is saved; the boxes only tell whether the operator named it.
bool Characterization::refusesToSave()
{
    if (letdowns->isEmpty()) {
        warningBox(tr("Unable to save empty data!"));
        return true;
    }
    if (ui->comboBox_colorant_file->currentText().trimmed().isEmpty()
        || ui->comboBox_colorant->currentText().trimmed().isEmpty() || identity.file().trimmed().isEmpty()
        || identity.name().trimmed().isEmpty()) {
        warningBox(tr("Please enter a colorant name!"));
        return true;
    }
    return false;
}

ColorantWorkingSet Characterization::workingSet() const
{
    ColorantWorkingSet set;
    set.identity = identity;
    set.coefficients = *colorant;
    set.k1 = model().k1();
    set.price = typedPrice();
    set.nature = checkedNature();
    set.letdowns = *letdowns;
    set.letdownIdentities = *letdownIdentities;
    set.letdownOrigins = letdownOrigins;
    return set;
}

int Characterization::checkedNature() const
{
    if (ui->radioButton_nature_white->isChecked())
        return 1;
    if (ui->radioButton_nature_black->isChecked())
        return 2;
    return 0;
}

double Characterization::typedPrice() const
{
    bool isNumber = false;
    const double price = ui->lineEdit_price->text().trimmed().toDouble(&isNumber);
    return isNumber && std::isfinite(price) ? price : 0.0;
}

void Characterization::takeSavedNumero(int numero)
{
    if (identity.numero() >= 1)
        return;
    identity.setNumero(numero);
    {
        QSignalBlocker blocker(ui->comboBox_colorant_file);
        ui->comboBox_colorant_file->addItem(identity.file());
    }
    QSignalBlocker blocker(ui->comboBox_colorant_to_mix);
    ui->comboBox_colorant_to_mix->addItem(QIcon(), identity.name(), numero);
}

// The file stays chosen, which lists its colorants again, none of them chosen; the working set
// stays, so its letdowns stay listed. A database another program holds leaves the lists as
// they are, said once: by this reload only when the save before it said nothing of it.
void Characterization::reloadColorantFiles(bool reportsFailure)
{
    QComboBox *files = ui->comboBox_colorant_file;
    const QStringList listed = database().colorantFiles();
    if (!database().passingFailure().isEmpty()) {
        if (reportsFailure)
            warningBox(database().passingFailure());
        return;
    }
    const QString kept = files->currentText().trimmed();
    reloadFileList(files, listed);
    {
        QSignalBlocker blocker(files);
        files->setCurrentIndex(-1);
    }
    files->setCurrentIndex(exactItem(files, kept));
    ui->comboBox_colorant->setCurrentIndex(-1);
    fillLetdownBox();
}
