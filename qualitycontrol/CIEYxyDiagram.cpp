/*
 * Labels the three radio buttons with the first three illuminant names and hands a click on one to
 * the diagram view as index 0, 1 or 2. setupUi connects the slots by their names, so renaming a
 * button or slot breaks the link.
 */
#include "CIEYxyDiagram.h"
#include "ui_CIEYxyDiagram.h"

#include "Settings.h"

CIEYxyDiagram::CIEYxyDiagram(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CIEYxyDiagram)
{
    ui->setupUi(this);
    ui->radioButton_illum1->setChecked(true);
    const QStringList names = illuminantNames();
    // value() yields an empty label, not a failure, when the list has fewer than three names.
    ui->radioButton_illum1->setText(names.value(0));
    ui->radioButton_illum2->setText(names.value(1));
    ui->radioButton_illum3->setText(names.value(2));
}

CIEYxyDiagram::~CIEYxyDiagram()
{
    delete ui;
}

void CIEYxyDiagram::on_radioButton_illum1_clicked(bool checked)
{
    if (checked)
        ui->graphicsView->setIlluminant(0);
}

void CIEYxyDiagram::on_radioButton_illum2_clicked(bool checked)
{
    if (checked)
        ui->graphicsView->setIlluminant(1);
}

void CIEYxyDiagram::on_radioButton_illum3_clicked(bool checked)
{
    if (checked)
        ui->graphicsView->setIlluminant(2);
}
