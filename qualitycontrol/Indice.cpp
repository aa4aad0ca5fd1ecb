/*
 * Fills two labels with a name and a value fixed to four decimals, so 81.2 is shown as 81.2000.
 */
#include "Indice.h"
#include "ui_Indice.h"

Indice::Indice(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Indice)
{
    ui->setupUi(this);
}

Indice::~Indice()
{
    delete ui;
}

void Indice::setIndice(const QString &name, double value)
{
    ui->label_indice_name->setText(name);
    ui->label_indice_value->setText(QString::number(value, 'f', 4));
}

void Indice::on_pushButton_confirm_clicked()
{
    close();
}
