/*
 * Holds the Y limits, the band and the K or S choice, and announces changes by signal. Both
 * constructors end in buildUi, which creates the controls and then connects them: Enter in a scale
 * field goes through setMin or setMax, while the spin box and the radio buttons write their state
 * directly. In each path the field is stored before the signal goes out, so a receiver that reads
 * the getters sees the new value.
 */
#include "FittingToolBar.h"

#include "Records.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

FittingToolBar::FittingToolBar(QWidget *parent)
    : QWidget(parent)
{
    buildUi();
}

// The wavelength comes in nm and is stored as a band index, the form that lambda() returns.
FittingToolBar::FittingToolBar(double min, double max, int wavelength, QWidget *parent)
    : QWidget(parent)
    , m_min(min)
    , m_max(max)
    , m_lambda(tx::bandOf(wavelength))
{
    buildUi();
}

void FittingToolBar::buildUi()
{
    layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->addWidget(new QLabel(tr("Min Scale"), this));
    minEdit = new QLineEdit(QStringLiteral("0.0"), this);
    minEdit->setObjectName(QStringLiteral("minEdit"));
    layout->addWidget(minEdit);
    layout->addWidget(new QLabel(tr("Max Scale"), this));
    maxEdit = new QLineEdit(QStringLiteral("120.0"), this);
    maxEdit->setObjectName(QStringLiteral("maxEdit"));
    layout->addWidget(maxEdit);
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setRange(400, 710);
    spinBox->setSingleStep(10);
    // Set before the connections below exist, so building the bar emits no lambdaChanged.
    spinBox->setValue(400);
    layout->addWidget(spinBox);
    layout->addWidget(new QLabel(QStringLiteral("nm"), this));
    radioK = new QRadioButton(QStringLiteral("K"), this);
    radioK->setObjectName(QStringLiteral("radioK"));
    radioK->setChecked(true);
    layout->addWidget(radioK);
    radioS = new QRadioButton(QStringLiteral("S"), this);
    radioS->setObjectName(QStringLiteral("radioS"));
    layout->addWidget(radioS);
    group = new QButtonGroup(this);
    // The ids are the values of m_radioButtonKS: 0 for K, 1 for S.
    group->addButton(radioK, 0);
    group->addButton(radioS, 1);

    // Text that is not a number reads as 0.
    connect(minEdit, &QLineEdit::returnPressed, this, [this] { setMin(minEdit->text().toDouble()); });
    connect(maxEdit, &QLineEdit::returnPressed, this, [this] { setMax(maxEdit->text().toDouble()); });
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        const int band = tx::bandOf(v);
        // Wavelengths that fall in the same band emit once, so listeners do not refill for a step
        // that shows the same data.
        if (band != m_lambda) {
            m_lambda = band;
            emit lambdaChanged(band);
        }
    });
    // idClicked comes from user clicks only; checking a button in code does not pass here.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_radioButtonKS = id;
        emit radioButtonKSChanged(id);
    });
}

void FittingToolBar::setMin(double value)
{
    qWarning() << "Floating point comparison needs context sanity check";
    // Keeps 0 <= min <= max. To go from 0..120 to 150..200 the maximum must be set first, since
    // 150 is refused while the maximum is 120. A refused value emits nothing.
    if (value < 0 || value > m_max)
        return;
    m_min = value;
    emit minChanged(value);
}

void FittingToolBar::setMax(double value)
{
    qWarning() << "Floating point comparison needs context sanity check";
    // A maximum equal to the minimum is accepted.
    if (value < m_min)
        return;
    m_max = value;
    emit maxChanged(value);
}

void FittingToolBar::setLambda(int band)
{
    // Setting the current band again is silent, unlike setRadioButtonKS, which emits every time.
    if (band == m_lambda)
        return;
    m_lambda = band;
    emit lambdaChanged(band);
}

void FittingToolBar::setRadioButtonKS(int id)
{
    // No equality test here: a caller can set the current id again to make listeners refresh.
    m_radioButtonKS = id;
    emit radioButtonKSChanged(id);
}
