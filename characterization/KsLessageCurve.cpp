#include "KsLessageCurve.h"
#include "ui_KsLessageCurve.h"

#include "AutoFitHander.h"
#include "CharacterizationCalculation.h"
#include "CurveFitting.h"
#include "QualityControlEx.h"
#include "Records.h"
#include "RunGate.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The cubic fit, unpinned, for K and for S.
constexpr char cubicFit = 3;

// The automatic fit searches the bands 500 to 700 nm.
constexpr int firstFittedBand = tx::bandOf(500);
constexpr int fittedBands = tx::bandOf(700) - firstFittedBand + 1;
constexpr double fitTolerance = 5.0;
constexpr int searchIterations = 100000;
constexpr int progressEnd = 34;

// One automatic fit at a time over every K/S dialog: two would search the same letdowns.
tx::SingleRun &autoFitRun()
{
    static tx::SingleRun run;
    return run;
}

} // namespace

struct KsLessageCurve::AutoFitRun
{
    quint64 id = 0;
    AutoFitCopy copy;
    std::vector<std::unique_ptr<AutoFitHander>> workers;
    std::vector<AutoFitResult> results;
    std::vector<bool> arrived;
    int nextBand = 0; // index of the next band to apply, from 500 nm
    std::atomic<bool> stop{false};
};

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
    if (m_autoFit)
        endAutoFit(false);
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
    ui->spinBox_wavelength->setValue(tx::wavelengthOf(tx::bandOf(v)));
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

// The automatic fit is started from the Auto button, which the dialog keeps hidden. Each
// band is searched on a copy of the working set by a job of its own; the results are
// applied here, on the GUI thread, strictly in band order, which gives what searching one
// band after another would give while the bands compute side by side.
void KsLessageCurve::on_pushButton_auto_fit_clicked()
{
    if (!autoFitRun().claim(this))
        return;
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    m_autoFit = std::make_unique<AutoFitRun>();
    AutoFitRun &run = *m_autoFit;
    run.id = ++m_autoFitRuns;
    run.copy = AutoFitHander::snapshot(*model);
    run.results.resize(fittedBands);
    run.arrived.assign(fittedBands, false);

    ui->pushButton_auto_fit->setEnabled(false);
    ui->pushButton_nextRecord->setEnabled(false);
    ui->pushButton_preRecord->setEnabled(false);

    QVector<kq::SampleEx> measured;
    for (const tx::letdown &l : run.copy.letdowns) {
        tx::sample spectrum;
        for (int band = 0; band < tx::bandCount; ++band)
            spectrum.reflectance[band] = l.reflectance[band] * 100;
        spectrum.flag_spec = 1;
        spectrum.visible = 1;
        measured.append(kq::SampleEx(spectrum));
    }
    model->addSamples(measured);

    ui->progressBar->setRange(0, progressEnd);
    ui->progressBar->setValue(0);
    ui->progressBar->show();

    const quint64 id = run.id;
    const AutoFitBands bands{firstFittedBand, fittedBands, fitTolerance, searchIterations, cubicFit};
    run.workers = AutoFitHander::startBands(run.copy, bands, &m_autoFitPool, &run.stop, this,
                                            [this, id](const AutoFitResult &result) { bandFinished(id, result); });
}

void KsLessageCurve::bandFinished(quint64 runId, const AutoFitResult &result)
{
    if (!m_autoFit || m_autoFit->id != runId)
        return;
    AutoFitRun &run = *m_autoFit;
    const int index = tx::bandOf(result.wavelength) - firstFittedBand;
    run.results[index] = result;
    run.arrived[index] = true;
    while (m_autoFit && run.nextBand < fittedBands && run.arrived[run.nextBand]) {
        if (!workingSetUnchanged()) {
            endAutoFit(false);
            emit autoFitFinished();
            return;
        }
        applyBand(run.results[run.nextBand]);
        ++run.nextBand;
    }
    if (run.nextBand == fittedBands) {
        endAutoFit(true);
        emit autoFitFinished();
    }
}

void KsLessageCurve::applyBand(const AutoFitResult &result)
{
    const int b = tx::bandOf(result.wavelength);
    ui->progressBar->setValue(b);
    if (result.outcome == AutoFitResult::Unchanged)
        return;
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    QVector<tx::letdown> &letdowns = model->letdowns();
    if (result.outcome == AutoFitResult::Searched) {
        for (int i = 0; i < letdowns.size(); ++i) {
            tx::letdown &l = letdowns[i];
            l.flag_use_K[b] = 1;
            l.flag_use_S[b] = 1;
            l.K[b] = result.best.K.at(i);
            l.S[b] = result.best.S.at(i);
        }
    }
    tx::fitKSAtWavelength(&model->colorant(), letdowns.constData(), letdowns.size(), cubicFit,
                          cubicFit, true, b);
    if (result.outcome == AutoFitResult::Searched)
        refitAll(true);
}

// The results belong to the letdowns the run copied: once the set was replaced or emptied,
// they are not applied.
bool KsLessageCurve::workingSetUnchanged() const
{
    const QVector<tx::letdown> &live = kq::QualityControlEx::instance()->letdowns();
    const QVector<tx::letdown> &copied = m_autoFit->copy.letdowns;
    if (live.size() != copied.size())
        return false;
    for (int i = 0; i < live.size(); ++i) {
        if (live.at(i).cc != copied.at(i).cc
            || std::memcmp(live.at(i).reflectance, copied.at(i).reflectance, sizeof live.at(i).reflectance) != 0)
            return false;
    }
    return true;
}

void KsLessageCurve::endAutoFit(bool completed)
{
    m_autoFit->stop.store(true);
    m_autoFitPool.waitForDone();
    m_autoFit.reset();
    autoFitRun().release(this);
    if (completed)
        ui->progressBar->setValue(progressEnd);
    ui->pushButton_auto_fit->setEnabled(true);
    ui->pushButton_nextRecord->setEnabled(true);
    ui->pushButton_preRecord->setEnabled(true);
    ui->progressBar->hide();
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

// Closing stops a running fit: its jobs are waited for and nothing more is applied.
void KsLessageCurve::closeEvent(QCloseEvent *event)
{
    if (m_autoFit)
        endAutoFit(false);
    QDialog::closeEvent(event);
}
