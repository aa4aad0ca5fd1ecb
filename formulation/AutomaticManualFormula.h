#pragma once

#include "KubelkaMunk.h"
#include "Records.h"

#include <QVector>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace Ui {
class AutomaticManualFormula;
}

// One recipe of up to six colorants of a colorant file: Initialization adds the prediction
// of the chosen colorants to the quality-control list, Automation lets a recipe optimiser
// set the amounts and shows them in the rows.
class AutomaticManualFormula : public QWidget
{
    Q_OBJECT

public:
    explicit AutomaticManualFormula(QWidget *parent = nullptr);
    ~AutomaticManualFormula() override;

    void updateColorantFiles();
    void updateLanguage();

public slots:
    void on_comboBox_colorant_file_currentIndexChanged(const QString &file);
    void on_toolButton_initialization_clicked();
    void on_toolButton_automation_clicked();
    void on_toolButton_optimisation_clicked();
    void on_toolButton_save_clicked();

private:
    struct Row
    {
        QComboBox *colorant;
        QSlider *slider;
        QCheckBox *fixed;
        QLineEdit *value;
    };

    void rowColorantChanged(int row, int index);
    void resetRows(int first);
    QStringList chosenColorants() const;
    // The entry Initialization added, null when it has left the list.
    tx::sample *formulationSample();
    void showAmounts(const QVector<double> &amounts);

    Ui::AutomaticManualFormula *ui;
    std::shared_ptr<QButtonGroup> m_buttons;
    QVector<Row> m_rows;
    QVector<tx::colorant> m_colorantData;
    QVector<tx::letdown> m_mixture;
    tx::ksFactor m_factor;
    double m_k1 = tx::saundersonDefaults::k1;
    double m_ka2 = tx::saundersonDefaults::ka2;
    double m_kb2 = tx::saundersonDefaults::kb2;
    double m_kc2 = tx::saundersonDefaults::kc2;
    double m_kd2 = tx::saundersonDefaults::kd2;
    QVector<double> m_coefficients;
    // The spectrum of the entry Initialization added, as Automation last wrote it: the
    // entry is the sample of that name with exactly this spectrum.
    QVector<double> m_formulationSpectrum;
};
