#include "KsLessageCurve.h"
#include "ui_KsLessageCurve.h"

#include "CharacterizationCalculation.h"
#include "CurveFitting.h"
#include "QualityControlEx.h"

#include <QKeyEvent>

namespace {

// The cubic fit, unpinned, for K and for S.
constexpr char cubicFit = 3;

} // namespace

KsLessageCurve::KsLessageCurve(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::KsLessageCurve)
{
    ui->setupUi(this);
    ui->spinBox_wavelength->setSingleStep(10);
    ui->graphicsView->setChartType(0);
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    connect(model, &kq::QualityControlEx::languageChanged, this, &KsLessageCurve::updateLanguage);
    connect(model, &kq::QualityControlEx::prenextFlagChanged, this, &KsLessageCurve::updatePreNext);
    connect(this, &KsLessageCurve::updateRef, this, [this] { refitAll(true); }, Qt::DirectConnection);
    ui->progressBar->hide();
    ui->pushButton_auto_fit->hide();
}

KsLessageCurve::~KsLessageCurve()
{
    delete ui;
}

void KsLessageCurve::updateParam()
{
    KSChartParam p;
    if (!readScale(ui->lineEdit->text(), ui->lineEdit_2->text(), 0.01, p))
        return;
    p.isK = ui->radioButton->isChecked();
    p.lambda = ui->spinBox_wavelength->text().trimmed().toInt();
    ui->graphicsView->setParam(p);
}

void KsLessageCurve::on_lineEdit_editingFinished()
{
    updateParam();
}

void KsLessageCurve::on_lineEdit_2_editingFinished()
{
    updateParam();
}

void KsLessageCurve::on_radioButton_clicked()
{
    updateParam();
}

void KsLessageCurve::on_radioButton_2_clicked()
{
    updateParam();
}

// A value between two bands goes down to the lower one.
void KsLessageCurve::on_spinBox_wavelength_valueChanged(const QString &text)
{
    const int v = text.toInt();
    ui->spinBox_wavelength->setValue(400 + ((v - 400) / 10) * 10);
    updateParam();
}

void KsLessageCurve::on_pushBtn_modify_clicked()
{
    emit kq::QualityControlEx::instance()->ksChanged();
}

void KsLessageCurve::updateLanguage()
{
    ui->retranslateUi(this);
}

void KsLessageCurve::on_pushButton_preRecord_clicked()
{
    kq::QualityControlEx::instance()->preRecord();
}

void KsLessageCurve::on_pushButton_nextRecord_clicked()
{
    kq::QualityControlEx::instance()->nextRecord();
}

void KsLessageCurve::updatePreNext(bool previous, bool next)
{
    ui->pushButton_preRecord->setEnabled(previous);
    ui->pushButton_nextRecord->setEnabled(next);
}

// The automatic fit is started from the Auto button, which the dialog keeps hidden.
void KsLessageCurve::on_pushButton_auto_fit_clicked()
{
}

QVector<kq::SampleEx> KsLessageCurve::refitAll(bool addToQualityControl)
{
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    if (addToQualityControl)
        model->pushRecord();
    QVector<tx::letdown> &letdowns = model->letdowns();
    tx::fitColorant(model->colorant(), letdowns.constData(), letdowns.size(), cubicFit, cubicFit, 1);

    const double saunderson[] = {model->k1(), model->ka2(), model->kb2(), model->kc2(), model->kd2()};
    const QVector<kq::ColorantIdentity> &identities = model->letdownIdentities();
    QVector<kq::SampleEx> result;
    for (int i = 0; i < letdowns.size(); ++i) {
        result.append(tx::predictedLetdownSample(letdowns.at(i), model->colorant(), saunderson,
                                                 identities.value(i).name(), kq::OriginNone));
        result.last().temporary = true;
    }
    // One recomputation for the whole set: a long list would otherwise be recomputed once
    // per letdown.
    if (addToQualityControl)
        model->addSamples(result);
    return result;
}

// Escape would close the dialog inside its sub-window.
void KsLessageCurve::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
