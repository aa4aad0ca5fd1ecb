/*
 * Shows the progress and the result of an opacity measurement run by the model. start() puts the
 * model into opacity state 1 and opens a modeless dialog; from then on the model's signals drive
 * it. opacityProcess moves the highlight between two step labels and opacitySend brings the value.
 */
#include "OpacityCalculate.h"
#include "ui_OpacityCalculate.h"

#include "QualityControlEx.h"

OpacityCalculate::OpacityCalculate(QWidget *parent) : QDialog(parent), ui(new Ui::OpacityCalculate)
{
    ui->setupUi(this);
    // Each measurement opens a new dialog; a closed one is never shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog sets step 0 itself, because it hears only signals emitted after the connections
    // below.
    updateProcess(0);
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    connect(model, &kq::QualityControlEx::opacityProcess, this, &OpacityCalculate::updateProcess);
    connect(model, &kq::QualityControlEx::opacitySend, this, &OpacityCalculate::updateOpacity);
}

OpacityCalculate::~OpacityCalculate()
{
    delete ui;
}

OpacityCalculate *OpacityCalculate::start()
{
    kq::QualityControlEx::instance()->setOpacityState(1);
    auto *dialog = new OpacityCalculate(nullptr);
    // setWindowFlags replaces the flags and hides a visible window, so it comes before show().
    dialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    dialog->setModal(false);
    // An open dialog does not keep the application running once its other windows are closed.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->show();
    // The dialog has no parent and deletes itself on closing, so the returned pointer is valid
    // only until then.
    return dialog;
}

void OpacityCalculate::updateProcess(int step)
{
    switch (step) {
    case 0:
        ui->label_opacity_first->setEnabled(true);
        ui->label_opacity_second->setEnabled(false);
        break;
    case 1:
        ui->label_opacity_first->setEnabled(false);
        ui->label_opacity_second->setEnabled(true);
        break;
    // Step 2 disables both labels: neither measurement is awaited.
    case 2:
        ui->label_opacity_first->setEnabled(false);
        ui->label_opacity_second->setEnabled(false);
        break;
    default:
        break;
    }
    // Each step signal clears the value, even an unknown step, so a result stays visible only if
    // it arrives after the last step.
    ui->label_opacity_value->clear();
}

void OpacityCalculate::updateOpacity(double opacity)
{
    ui->label_opacity_value->setText(QString::number(opacity, 'f', 4));
}

void OpacityCalculate::on_pushButton_OK_clicked()
{
    close();
}
