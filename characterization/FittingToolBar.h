/*
 * Declares the control strip as a small state holder: getters read the stored limits, band and K
 * or S id, slots change them, and signals report the changes. The widgets are children of the bar,
 * so their pointers own nothing.
 */
#pragma once

#include <QWidget>

class QBoxLayout;
class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The fitting view's controls: the Y scale limits, the band and K or S.
class FittingToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit FittingToolBar(QWidget *parent = nullptr);
    FittingToolBar(double min, double max, int wavelength, QWidget *parent = nullptr);

    double min() const { return m_min; }
    double max() const { return m_max; }
    int lambda() const { return m_lambda; }
    int radioButtonKS() const { return m_radioButtonKS; }

signals:
    void minChanged(double value);
    void maxChanged(double value);
    // Carries a band index, not a wavelength in nm.
    void lambdaChanged(int band);
    void radioButtonKSChanged(int id);

public slots:
    void setMin(double value);
    void setMax(double value);
    void setLambda(int band);
    void setRadioButtonKS(int id);

private:
    void buildUi();

    // Hides QWidget::layout() inside this class.
    QBoxLayout *layout = nullptr;
    QLineEdit *minEdit = nullptr;
    QLineEdit *maxEdit = nullptr;
    QSpinBox *spinBox = nullptr;
    QRadioButton *radioK = nullptr;
    QRadioButton *radioS = nullptr;
    QButtonGroup *group = nullptr;
    double m_min = 0.0;
    double m_max = 120.0;
    int m_lambda = 0;
    // 0 shows K, 1 shows S.
    int m_radioButtonKS = 0;
};
