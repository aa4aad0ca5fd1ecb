#include "DataBaseManager.h"
#include "ui_DataBaseManager.h"

#include "MessageBox.h"
#include "QualityControlEx.h"
#include "RowidTableModel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSqlError>

#include <algorithm>
#include <functional>

namespace {

// One toggle for every column of every editor in the program: the order of the next sort.
Qt::SortOrder nextSortOrder = Qt::AscendingOrder;

// Drawn on the header of the row the operator clicked, which that click selected.
const QString chosenRowHeader = QStringLiteral(
    "QHeaderView::section:checked { background-color: darkcyan; color: black; padding-left: 4px;"
    " border: 1px solid #6c6c6c; }");

} // namespace

DataBaseManager::DataBaseManager(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DataBaseManager>())
{
    ui->setupUi(this);
    openConnection();
    m_model = new kq::RowidTableModel(this, kq::TxSql::instance().database);
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ui->tableView->setModel(m_model);
    // The first table becomes current here and is shown.
    ui->comboBox_tables->addItems(kq::TxSql::instance().database.tables(QSql::Tables));
    connect(ui->tableView->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataBaseManager::sortRecord);
    connect(ui->tableView->verticalHeader(), &QHeaderView::sectionClicked, this, &DataBaseManager::vheaderChoose);
    refillColorantFiles();
    connect(kq::QualityControlEx::instance(), &kq::QualityControlEx::languageChanged, this,
            &DataBaseManager::updateLanguage);
}

DataBaseManager::~DataBaseManager() = default;

// A plain reopen keeps the file the table models of other windows are on; only without a
// connection are the settings read again. Before each write as well: a connection that
// refused a write as read-only opens the file afresh.
void DataBaseManager::openConnection()
{
    kq::TxSql::instance().reopenRefusedConnection();
    QSqlDatabase &database = kq::TxSql::instance().database;
    if (database.isOpen() || (database.isValid() && database.open()))
        return;
    kq::TxSql::instance().open();
}

void DataBaseManager::updateLanguage()
{
    ui->retranslateUi(this);
}

void DataBaseManager::closeEvent(QCloseEvent *event)
{
    emit kq::TxSql::instance().updateDb();
    QDialog::closeEvent(event);
}

void DataBaseManager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DataBaseManager::showWriteFailure(const QString &error)
{
    qDebug() << "submit error" << error;
    QMessageBox box(QMessageBox::Warning, tr("tableModel"), tr("数据库错误: %1").arg(error), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    execMessageBox(box);
}

// Every write of the grid writes all its unsaved edits, so each checks them first. A refused
// edit stays in the grid, with nothing written, for the operator to correct.
bool DataBaseManager::pendingEditsRefused()
{
    const QString refusal = m_model->pendingRefusal();
    if (refusal.isEmpty())
        return false;
    qWarning().noquote() << "table editor:" << refusal;
    warningBox(refusal);
    return true;
}

void DataBaseManager::on_comboBox_tables_currentIndexChanged(const QString &table)
{
    m_model->setTable(table);
    m_model->select();
}

void DataBaseManager::sortRecord(int column)
{
    m_model->setSort(column, nextSortOrder);
    nextSortOrder = nextSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->select();
}

void DataBaseManager::vheaderChoose(int)
{
    ui->tableView->verticalHeader()->setStyleSheet(chosenRowHeader);
}

// An empty row after the last one, written at once; when the table refuses it, it stays
// in the grid for Save once it is filled in.
void DataBaseManager::on_pushButton_add_clicked()
{
    if (pendingEditsRefused())
        return;
    openConnection();
    m_model->appendEmptyRow();
    if (!m_model->submitAll()) {
        qDebug() << "add error";
        showWriteFailure(kq::TxSql::instance().failureText(m_model->lastError()));
    }
}

void DataBaseManager::on_pushButton_save_clicked()
{
    if (pendingEditsRefused())
        return;
    openConnection();
    QSqlError error;
    if (!m_model->submitAllInTransaction(&error))
        showWriteFailure(kq::TxSql::instance().failureText(error));
}

// A row counts as selected when its first cell is; a click on the row header selects it.
void DataBaseManager::on_pushButton_del_clicked()
{
    if (pendingEditsRefused())
        return;
    QVector<int> rows;
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            rows << index.row();
    }
    openConnection();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        m_model->removeRow(row);
    if (!m_model->submitAll())
        showWriteFailure(kq::TxSql::instance().failureText(m_model->lastError()));
    m_model->select();
}

void DataBaseManager::on_comboBox_colorant_file_currentIndexChanged(const QString &file)
{
    ui->comboBox_colorant->clear();
    ui->comboBox_colorant->addItems(kq::TxSql::instance().colorantNames(file));
}

void DataBaseManager::refillColorantFiles()
{
    ui->comboBox_colorant_file->clear();
    ui->comboBox_colorant->clear();
    ui->comboBox_colorant_file->addItems(kq::TxSql::instance().colorantFiles());
}

bool DataBaseManager::confirmRemoval(const QString &file, const QString &colorant)
{
    QMessageBox box(QMessageBox::Question, tr("confirm"), tr("Do you sure to remove the %1 of %2?").arg(colorant, file),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText);
    return execMessageBox(box) == QMessageBox::Yes;
}

// Every press forgets the previous removal, whatever follows. The removal is one
// transaction: after a failure nothing is removed and there is nothing to roll back.
void DataBaseManager::on_pushButton_delete_clicked()
{
    m_removed.clear();
    const QString file = ui->comboBox_colorant_file->currentText().trimmed();
    const QString colorant = ui->comboBox_colorant->currentText().trimmed();
    if (file.isEmpty()) {
        warningBox(tr("please insert the colorant file!"));
        return;
    }
    if (colorant.isEmpty()) {
        warningBox(tr("please insert the colorant"));
        return;
    }
    if (!confirmRemoval(file, colorant))
        return;
    QString error;
    const kq::TxSql::Removal removal = kq::TxSql::instance().removeColorant(file, colorant, m_removed, &error);
    if (removal == kq::TxSql::Removal::Failed) {
        showWriteFailure(error);
        return;
    }
    if (removal == kq::TxSql::Removal::NotFound)
        warningBox(tr("can't find the record! please confirm!"));
    informationBox(tr("Delete finished!"));
    m_model->select();
    refillColorantFiles();
    emit kq::QualityControlEx::instance()->deleteOrRollBack(true);
}

// Unsaved edits of the grid are written first; the rows then go back in one transaction,
// and only once.
void DataBaseManager::on_pushButton_back_clicked()
{
    if (m_removed.isEmpty()) {
        warningBox(tr("no back to roll back"));
        return;
    }
    if (pendingEditsRefused())
        return;
    openConnection();
    if (!m_model->submitAll()) {
        showWriteFailure(kq::TxSql::instance().failureText(m_model->lastError()));
        return;
    }
    QString error;
    if (!kq::TxSql::instance().restoreRows(m_removed, &error)) {
        showWriteFailure(error);
        return;
    }
    m_removed.clear();
    m_model->select();
    informationBox(tr("roll back finished!"));
    emit kq::QualityControlEx::instance()->deleteOrRollBack(false);
}
