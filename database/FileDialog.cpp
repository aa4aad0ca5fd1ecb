/*
 * Chains two choosers and a list: a new kind refills the file chooser, whose change of index then
 * lists that file's records. A search replaces the listing through the same showRecords(), which
 * also hands the drag source its tag, file and numbers. The OK button turns the selected rows back
 * into record keys, reads those records from the database and adds them to the shared
 * quality-control list. A kind's position in recordKinds decides the table, source tag and origin
 * used on the way.
 */
#include "FileDialog.h"
#include "ui_FileDialog.h"

#include "KeyboardEx.h"
#include "MessageBox.h"
#include "QualityControlEx.h"

#include <QDebug>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The record kinds in the order of the kind chooser.
struct RecordKind
{
    const char *text;
    const char *table;
    const char *sourceTag;
    int origin;
};

const RecordKind recordKinds[] = {
    {QT_TRANSLATE_NOOP("FileDialog", "Spectral"), "SPECTRES", "fromSpecFile", kq::OriginSpectrumRecord},
    {QT_TRANSLATE_NOOP("FileDialog", "Standard"), "STANDARD", "fromStdFile", kq::OriginStandardRecord},
    {QT_TRANSLATE_NOOP("FileDialog", "Formulas"), "FORMULES", "fromFoFile", kq::OriginRecipeRecord},
};
// Index of the FORMULES entry above; the two must move together, since the OK button compares the
// chooser's index with it to read a recipe with its composition instead of a plain spectrum.
constexpr int recipeKind = 2;

const RecordKind *recordKind(int index)
{
    // A chooser with nothing current has index -1 and gets null, as would 3, one past the last
    // entry.
    return index >= 0 && index < int(std::size(recordKinds)) ? &recordKinds[index] : nullptr;
}

// What each listed row keeps beside its name: the row it was read from and its key.
enum ItemRole {
    RowidRole = Qt::UserRole,
    FileRole,
    NumeroRole,
};

// Rebuilds the key that showRecords() put into the item. The name comes from the displayed text,
// so a change to what the row shows would also change the name given to the sample.
kq::StoredRecord itemRecord(const QListWidgetItem *item)
{
    kq::StoredRecord record;
    record.rowid = item->data(RowidRole).toLongLong();
    record.file = item->data(FileRole).toString();
    record.numero = item->data(NumeroRole).toInt();
    record.name = item->text();
    return record;
}

void traceValues(const QVector<double> &values)
{
    for (double value : values)
        qDebug().noquote() << QString::asprintf("%.2f", value);
}

// Only logs, so a record that has vanished does not stop the others selected with it from being
// added.
void warnMissing(const QString &table, const kq::StoredRecord &record)
{
    qWarning().noquote() << QStringLiteral("%1: record \"%2\" (number %3) of \"%4\" is no longer stored")
                                .arg(table, record.name)
                                .arg(record.numero)
                                .arg(record.file);
}

} // namespace

FileDialog::FileDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FileDialog>())
{
    // Has to come before the kinds are added: it connects the on_... slots by name, and without
    // them the first kind would fill nothing.
    ui->setupUi(this);
    // The first kind becomes current here and fills the file chooser and the list.
    for (const RecordKind &kind : recordKinds)
        ui->comboBox_file_type->addItem(tr(kind.text));
    connect(kq::QualityControlEx::instance(), &kq::QualityControlEx::languageChanged, this,
            &FileDialog::retranslate);
    showPatternHint();
}

// Defined here because the header only forward-declares Ui::FileDialog, and unique_ptr needs the
// complete type to delete it.
FileDialog::~FileDialog() = default;

void FileDialog::showPatternHint()
{
    ui->label_info->setText(tr("%: replace zero or many char;\n _: replace one char;\n"
                               " [^charlist]:one char not in the list ;\n [charlist]: one char in the list;\n"));
}

void FileDialog::retranslate()
{
    ui->retranslateUi(this);
    // The items are renamed in place, so the current index stays and neither the file chooser nor
    // the listing is filled again.
    for (int i = 0; i < int(std::size(recordKinds)); ++i)
        ui->comboBox_file_type->setItemText(i, tr(recordKinds[i].text));
    showPatternHint();
}

// Empty when no kind is current, which the OK button takes as nothing to add.
QString FileDialog::kindTable() const
{
    const RecordKind *kind = recordKind(ui->comboBox_file_type->currentIndex());
    return kind ? QString::fromLatin1(kind->table) : QString();
}

QString FileDialog::kindSourceTag() const
{
    const RecordKind *kind = recordKind(ui->comboBox_file_type->currentIndex());
    return kind ? QString::fromLatin1(kind->sourceTag) : QString();
}

void FileDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape; returning before its handler runs keeps the dialog open.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FileDialog::on_comboBox_file_type_currentIndexChanged(int)
{
    ui->comboBox_file->clear();
    // Filling the emptied chooser makes its first file current, and that runs
    // on_comboBox_file_currentIndexChanged, so the records need no call here.
    ui->comboBox_file->addItems(kq::TxSql::instance().files(kindTable()));
}

void FileDialog::on_comboBox_file_currentIndexChanged(const QString &file)
{
    ui->listWidget_records->clear();
    m_file = file;
    // The kind chooser already has its new index while its signal runs, so the tag and the table
    // fit the new kind even when the kind slot led here.
    m_sourceTag = kindSourceTag();
    showRecords(kq::TxSql::instance().storedRecords(kindTable(), file));
}

void FileDialog::showRecords(const QVector<kq::StoredRecord> &records)
{
    TxListWidget *list = ui->listWidget_records;
    list->clear();
    // Kept in step with the rows, so that entry r is the number of row r; without the clear,
    // numbers of the previous listing would stay in front.
    m_numbers.clear();
    for (const kq::StoredRecord &record : records) {
        // Constructing the item with the list as parent appends it and gives the list ownership;
        // clear() deletes it.
        auto *item = new QListWidgetItem(record.name, list);
        item->setData(RowidRole, record.rowid);
        item->setData(FileRole, record.file);
        item->setData(NumeroRole, record.numero);
        m_numbers << record.numero;
    }
    list->sourceTag = m_sourceTag;
    list->fileName = m_file;
    list->numbers = m_numbers;
}

void FileDialog::on_pushButton_search_clicked()
{
    // Trimmed before the test below, so a pattern of blanks counts as none.
    const QString pattern = ui->lineEdit_search_reg->text().trimmed();
    const QString kind = ui->comboBox_file_type->currentText().trimmed();
    const QString file = ui->comboBox_file->currentText().trimmed();
    if (pattern.isEmpty() || kind.isEmpty() || file.isEmpty()) {
        informationBox(tr("warnning"), tr("please insert the colorant/spectrum/file to search!!"));
        return;
    }
    qDebug() << pattern;
    ui->listWidget_records->clear();
    const QVector<kq::StoredRecord> records = kq::TxSql::instance().matchingRecords(kindTable(), file, pattern);
    showRecords(records);
    if (records.isEmpty())
        informationBox(tr("warnning"), tr("no record!!"));
}

void FileDialog::on_toolButton_ok_clicked()
{
    const int kind = ui->comboBox_file_type->currentIndex();
    const QString table = kindTable();
    if (table.isEmpty())
        return;
    // selectedItems() gives the rows in the order they were selected.
    for (const QListWidgetItem *item : ui->listWidget_records->selectedItems()) {
        if (kind == recipeKind)
            addRecipe(itemRecord(item));
        else
            addRecord(table, itemRecord(item));
    }
}

void FileDialog::addRecord(const QString &table, const kq::StoredRecord &record)
{
    // An empty spectrum is taken to mean that the row is gone.
    const QVector<double> spectrum = kq::TxSql::instance().storedReflectance(table, record);
    if (spectrum.isEmpty()) {
        warnMissing(table, record);
        return;
    }
    traceValues(spectrum);
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    model.addSample(kq::KeyboardEx(record.name, spectrum, kq::KeyboardEx::Reflectances));
    // The new sample is expected at the end: with five samples after the add, index 4 gets the
    // origin. The lookup is dereferenced without a test because the OK button has already returned
    // when no kind is current.
    model.setSampleOrigin(std::as_const(model).samples().size() - 1,
                          recordKind(ui->comboBox_file_type->currentIndex())->origin);
}

// Builds the whole entry before adding it, so the composition and origin go in with it and no
// index has to be found afterwards, as addRecord() must do.
void FileDialog::addRecipe(const kq::StoredRecord &record)
{
    QVector<double> spectrum;
    kq::Composition composition;
    if (!kq::TxSql::instance().storedRecipe(record, spectrum, composition)) {
        warnMissing(QStringLiteral("FORMULES"), record);
        return;
    }
    traceValues(spectrum);
    kq::SampleEx entry;
    entry.setName(record.name);
    std::copy(spectrum.cbegin(), spectrum.cend(), entry.sample().reflectance);
    entry.sample().flag_spec = 1;
    entry.sample().visible = 1;
    entry.setComposition(composition);
    entry.setOrigin(kq::OriginRecipeRecord);
    kq::QualityControlEx::instance()->addSample(entry);
}

void FileDialog::on_toolButton_cancel_clicked()
{
    close();
}
