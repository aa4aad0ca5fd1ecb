/*
 * Builds the wavelength dialog in code and passes its settings to the hosted chart. The scale
 * fields and the radio buttons lead through slots connected by name to updateParam, which reads
 * all controls afresh and hands one KSChartParam to the view. The constructor's order matters:
 * widgets first, then the connections by name, then the chart.
 */
#include "KSCurve2ByWaveLength.h"

#include "KsLassageCurve.h"
#include "QualityControlEx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

KSCurve2ByWaveLength::KSCurve2ByWaveLength(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    // Form's pointers hold no usable value until this has run, so nothing may touch ui before it.
    buildForm();
    // Matches slots named on_object_signal with the object names given in buildForm. Renaming a
    // widget's object or its slot breaks the link at run time, not at compile time.
    QMetaObject::connectSlotsByName(this);
    // Creates the wavelength chart; the view ignores setParam until it has one.
    ui->graphicsView->setChartType(1);
    connect(kq::QualityControlEx::instance(), &kq::QualityControlEx::languageChanged, this,
            &KSCurve2ByWaveLength::updateLanguage);
}

KSCurve2ByWaveLength::~KSCurve2ByWaveLength()
{
    // Frees only the struct of pointers. The widgets are children of the dialog and go with it.
    delete ui;
}

void KSCurve2ByWaveLength::buildForm()
{
    setObjectName(QStringLiteral("KSCurve2ByWaveLength"));
    resize(555, 371);
    setWindowIcon(QIcon(QStringLiteral(":/Resource/SpectreCurve.ico")));
    ui->gridLayout = new QGridLayout(this);
    ui->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Created without a parent; adding it to the grid at the end of this method gives it one.
    ui->verticalLayout = new QVBoxLayout();
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->horizontalLayout = new QHBoxLayout();
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->label = new QLabel(this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->horizontalLayout->addWidget(ui->label);
    ui->lineEdit_minScale = new QLineEdit(this);
    ui->lineEdit_minScale->setObjectName(QStringLiteral("lineEdit_minScale"));
    ui->horizontalLayout->addWidget(ui->lineEdit_minScale);
    ui->label_2 = new QLabel(this);
    ui->label_2->setObjectName(QStringLiteral("label_2"));
    ui->horizontalLayout->addWidget(ui->label_2);
    ui->lineEdit_maxScale = new QLineEdit(this);
    ui->lineEdit_maxScale->setObjectName(QStringLiteral("lineEdit_maxScale"));
    ui->horizontalLayout->addWidget(ui->lineEdit_maxScale);
    ui->radioButton_k = new QRadioButton(this);
    ui->radioButton_k->setObjectName(QStringLiteral("radioButton_k"));
    // K is the initial choice, as in KSChartParam. The two buttons exclude each other because they
    // share a parent.
    ui->radioButton_k->setChecked(true);
    ui->horizontalLayout->addWidget(ui->radioButton_k);
    ui->radioButton_s = new QRadioButton(this);
    ui->radioButton_s->setObjectName(QStringLiteral("radioButton_s"));
    ui->horizontalLayout->addWidget(ui->radioButton_s);
    ui->verticalLayout->addLayout(ui->horizontalLayout);
    ui->graphicsView = new KsLassageCurve(this);
    ui->graphicsView->setObjectName(QStringLiteral("graphicsView"));
    ui->verticalLayout->addWidget(ui->graphicsView);
    ui->gridLayout->addLayout(ui->verticalLayout, 0, 0);
    // Fills in the visible texts, so the labels and buttons must already exist.
    updateLanguage();
}

// Reads all inputs whichever control changed, so scale and K or S always arrive together. The
// wavelength field of the parameters keeps its default, as the curves run over all bands.
void KSCurve2ByWaveLength::updateParam()
{
    KSChartParam p;
    // The wavelength chart needs a wider range than the concentration chart.
    if (!readScale(ui->lineEdit_minScale->text(), ui->lineEdit_maxScale->text(), 0.1, p))
        return;
    p.isK = ui->radioButton_k->isChecked();
    ui->graphicsView->setParam(p);
}

// editingFinished comes on Enter and on loss of focus, so a half-typed number is not applied.
void KSCurve2ByWaveLength::on_lineEdit_minScale_editingFinished()
{
    updateParam();
}

void KSCurve2ByWaveLength::on_lineEdit_maxScale_editingFinished()
{
    updateParam();
}

// clicked follows user action only; the setChecked in buildForm does not lead here.
void KSCurve2ByWaveLength::on_radioButton_k_clicked()
{
    updateParam();
}

void KSCurve2ByWaveLength::on_radioButton_s_clicked()
{
    updateParam();
}

// Runs once from buildForm and again at each language change. Setting the fields' text does not
// emit editingFinished, so updateParam is not called from here.
void KSCurve2ByWaveLength::updateLanguage()
{
    setWindowTitle(tr("Fitting K&S(By WaveLength)"));
    ui->label->setText(tr("Min Scale"));
    ui->lineEdit_minScale->setText(QStringLiteral("0.0"));
    ui->label_2->setText(tr("Max Scale"));
    // Together with 0.0 above, this matches the default range of KSChartParam.
    ui->lineEdit_maxScale->setText(QStringLiteral("10.0"));
    ui->radioButton_k->setText(tr("K"));
    ui->radioButton_s->setText(tr("S"));
}

// Escape would close the dialog inside its sub-window.
void KSCurve2ByWaveLength::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
