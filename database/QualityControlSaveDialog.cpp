/*
 * Lists the shared quality-control entries of the chosen kind and stores the selected ones. The
 * kind's index ties the parts together: kindTable() and kindEntries() both go by it, so the files
 * offered, the rows shown and the table written belong to one kind. Saving checks the selection,
 * the file name and the connection in that order, then takes the entries from the model again by
 * row number.
 */
#include "QualityControlSaveDialog.h"
#include "ui_QualityControlSaveDialog.h"

#include "MessageBox.h"
#include "QualityControlEx.h"
#include "TxSql.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>

namespace {

// Both values are positions in the kind chooser, so they must follow the order in which the
// constructor adds its items.
constexpr int spectralKind = 0;
constexpr int standardKind = 1;

} // namespace

QualityControlSaveDialog::QualityControlSaveDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::QualityControlSaveDialog>())
{
    ui->setupUi(this);
    // The first item added becomes current and runs the kind slot at once; the change to -1 below
    // runs it again and empties what it filled.
    ui->comboBox_file_type->addItem(tr("Spectral"));
    ui->comboBox_file_type->addItem(tr("Standard"));
    // No kind chosen: the file box and the list stay empty until the operator picks one.
    ui->comboBox_file_type->setCurrentIndex(-1);
}

QualityControlSaveDialog::~QualityControlSaveDialog() = default;

QString QualityControlSaveDialog::kindTable(int kind)
{
    if (kind == spectralKind)
        return QStringLiteral("SPECTRES");
    if (kind == standardKind)
        return QStringLiteral("STANDARD");
    return QString();
}

QVector<kq::SampleEx> QualityControlSaveDialog::kindEntries(int kind)
{
    kq::QualityControlEx &model = *kq::QualityControlEx::instance();
    if (kind == spectralKind)
        return model.samples();
    if (kind == standardKind)
        return model.standarSamples();
    return {};
}

void QualityControlSaveDialog::on_comboBox_file_type_currentIndexChanged(int index)
{
    ui->listWidget->clear();
    ui->comboBox_file->clear();
    const QString table = kindTable(index);
    if (table.isEmpty())
        return;
    ui->comboBox_file->addItems(kq::TxSql::instance().files(table));
    for (const kq::SampleEx &entry : kindEntries(index))
        ui->listWidget->addItem(entry.name(0));
    // addItems() made the first file current; dropping that choice makes the operator name the
    // target, so nothing goes into an existing file by default.
    ui->comboBox_file->setCurrentIndex(-1);
}

QVector<int> QualityControlSaveDialog::selectedRows() const
{
    QVector<int> rows;
    for (const QListWidgetItem *item : ui->listWidget->selectedItems())
        rows << ui->listWidget->row(item);
    // selectedItems() follows the order of selection, so rows picked as 4, 1, 2 become 1, 2, 4 and
    // the entries are handed over in list order. unique() also needs equal rows side by side.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void QualityControlSaveDialog::on_toolButton_save_clicked()
{
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty()) {
        warningBox(tr("Please select at least one item!"));
        return;
    }
    const QString file = ui->comboBox_file->currentText();
    if (file.isEmpty()) {
        warningBox(tr("Please enter a save file name!"));
        return;
    }
    // A closed connection is opened again on its own file; the settings are not read again.
    QSqlDatabase &database = kq::TxSql::instance().database;
    if (database.isValid() && !database.isOpen() && !database.open()) {
        informationBox(tr("Save failed:%1").arg(database.lastError().text()));
        return;
    }
    // A kind is current at this point: without one the list is empty, and the test for selected
    // rows has already returned.
    const int kind = ui->comboBox_file_type->currentIndex();
    // List row r stands for entry r of the kind's list.
    const QVector<kq::SampleEx> listed = kindEntries(kind);
    QVector<kq::SampleEx> entries;
    for (int row : rows) {
        // The rows were listed when the kind was chosen, and the model may have shrunk since: with
        // rows 1 and 4 selected and three entries left, only entry 1 is taken.
        if (row < listed.size())
            entries << listed.at(row);
    }
    QString error;
    if (!kq::TxSql::instance().storeSpectra(kindTable(kind), file, entries, &error)) {
        informationBox(tr("Save failed:%1").arg(error));
        return;
    }
    informationBox(tr("Save success!"));
    // Reached only after a successful store, so listeners are not told of a change that did not
    // happen.
    emit kq::TxSql::instance().updateDb();
}

void QualityControlSaveDialog::on_toolButton_cancel_clicked()
{
    close();
}
