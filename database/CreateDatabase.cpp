/*
 * Accepts the dialog only with a name that is not blank, and otherwise shows an error and stays
 * open.
 */
#include "CreateDatabase.h"
#include "ui_CreateDatabase.h"

#include "MessageBox.h"

#include <QMessageBox>

CreateDatabase::CreateDatabase(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CreateDatabase>())
{
    ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete Ui::CreateDatabase to delete it.
CreateDatabase::~CreateDatabase() = default;

void CreateDatabase::on_pushButton_create_clicked()
{
    m_databaseName = ui->lineEdit_database_name->text().trimmed();
    if (!m_databaseName.isEmpty()) {
        accept();
        return;
    }
    QMessageBox box(QMessageBox::Critical, tr("Error"), tr("Please insert the database name!"),
                    QMessageBox::Ok, this);
    execMessageBox(box);
}

void CreateDatabase::on_pushButton_cancel_clicked()
{
    reject();
}
