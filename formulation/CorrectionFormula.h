#pragma once

#include "Records.h"

#include <QVector>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class RecordReference;

namespace Ui {
class CorrectionFormula;
}

// Corrects a recipe from the batch made with it: the operator gives the colorant file, up
// to six colorants with the quantities that went into the batch and the batch's measured
// spectrum (repro 1), typed in or dropped from the record list or the quality-control
// table. Initialization derives per band the factor that makes the recipe's prediction
// meet the batch, predicts the batch with it and keeps the prediction as the sample
// "correct" of the quality-control list, whose differences to the standard the
// quality-control table then shows.
//
// The rows are taken from row 1 down while a colorant is chosen; row 1 always varies, a
// lower row keeps its amount while its fix box is checked.
class CorrectionFormula : public QWidget
{
    Q_OBJECT

public:
    explicit CorrectionFormula(QWidget *parent = nullptr);
    ~CorrectionFormula() override;

    // The starting state: the first colorant file, no colorants, empty fields.
    void reset();
    void updateLanguage();

    int colorantCount() const { return m_colorantCount; }
    int fixedCount() const { return m_fixedCount; }
    int variableCount() const { return m_variableCount; }
    const tx::ksFactor &batchFactor() const { return m_batchFactor; }
    const QVector<tx::letdown> &mixture() const { return m_mixture; }
    const QVector<double> &coefficients() const { return m_coefficients; }
    // The position of Initialization's sample "correct" in the samples of the model, -1
    // when there is none or it has been removed.
    int correctSampleIndex() const;

    static constexpr int rowCount = 6;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_comboBox_colorant_file_currentIndexChanged(const QString &file);
    void on_toolButton_initialization_clicked();
    void on_toolButton_automation_clicked();
    void on_toolButton_optimisation_clicked();
    void on_toolButton_save_clicked();
    void on_checkBox_repro2_stateChanged(int state);
    void on_checkBox_repro2_toggled(bool checked);
    void on_checkBox_add_clicked(bool checked);
    void updateColorant(int index);
    void reproUpdate(const RecordReference &record);
    void updateFixFlag(bool checked);
    void slideValueChanged();

private:
    // The widgets of one colorant row.
    struct Row
    {
        QComboBox *colorant = nullptr;
        QSlider *slider = nullptr;
        QCheckBox *fixed = nullptr; // none in row 1
        QLineEdit *repro1 = nullptr;
        QLineEdit *repro2 = nullptr;
        QLineEdit *addition = nullptr;
        QLineEdit *sum = nullptr;
    };

    void collectRows();
    void connectRows();
    void showStartingRows();
    void loadColorantFiles();
    QStringList chosenColorants() const;
    void recount();
    void clearRow(Row &row, bool disable);
    void updateTotals();

    // The intake of dropped records and of the chosen colorants: CorrectionFormulaIntake.cpp.
    bool loadRepro1Record(const QString &file, const QString &tag, int numero);
    bool loadRepro2Record(const QString &file, const QString &tag, int numero);
    bool readSpectrum(const QString &table, const QString &file, int numero, bool intoBatch);
    bool loadStoredRecipe(const QString &file, int numero, bool repro2);
    void loadQualityControlEntry(QLineEdit *target);
    void selectColorantFile(const QString &file);
    // Selects the colorant of that numero in row k, or leaves the row when the file has none.
    bool selectColorant(int row, int numero);
    void clearRowsFrom(int row);

    bool initializationInputsComplete();
    bool emptyQuantity(QLineEdit *Row::*field);
    // The MATIERES numero of the colorant chosen in the row; false, after a warning, when
    // the list no longer belongs to the current file.
    bool rowNumero(int row, int &numero);
    bool loadColorants();
    bool loadColorant(int row, tx::colorant &record);
    QVector<double> repro1Quantities() const;
    void computeBatchFactor();
    void showFractions();
    void predictMixture();
    void addCorrectSample();
    void writePrediction();

    // Checks shared by the corrections; false after the warning that says what is missing.
    bool correctionInputsComplete();
    void readSumAmounts();
    void enterWorkingOrder();
    void leaveWorkingOrder();
    void startAmounts();
    void computeAdditions();
    // The corrected recipe into the fields, the sliders and the sample "correct".
    void showCorrectedRecipe(bool writeMixture);
    bool writeCorrectedComposition();
    void sliderSearch();
    // The slider positions of the variable rows as their fractions; predicts and writes the
    // sample "correct" and returns its difference to the standard.
    double applySliders(const QVector<int> &sliders);
    double lastSampleDE() const;

    Ui::CorrectionFormula *ui;
    std::shared_ptr<QButtonGroup> m_methodGroup;
    QVector<tx::colorant> m_colorants;
    QVector<tx::colorant> m_rowColorants;
    QVector<tx::letdown> m_mixture;
    QVector<int> m_colorantNumeros;
    tx::ksFactor m_batchFactor;
    QVector<double> m_coefficients;
    double m_remaining = 1.0;
    QVector<int> m_order;
    QVector<int> m_positions;
    QVector<double> m_sumAmounts;
    QVector<double> m_amountBuffer;
    int m_colorantCount = 0;
    int m_fixedCount = 0;
    int m_variableCount = 0;

    QVector<Row> m_rows;
    // The sample "correct" of the last Initialization, found again by identity after
    // entries before it were added or removed.
    quint64 m_correctSample = 0;
};
