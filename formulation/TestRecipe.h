#pragma once

#include "Records.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLineEdit;
class QRegExpValidator;

namespace Ui {
class TestRecipe;
}

// A recipe typed in by hand: up to six colorants of one colorant file with their amounts.
// Make predicts the mixture from the stored K and S coefficients and adds it to the
// quality-control list as a sample.
class TestRecipe : public QDialog
{
    Q_OBJECT

public:
    explicit TestRecipe(QWidget *parent = nullptr);
    ~TestRecipe() override;

    void loadColorantFiles();

public slots:
    void on_pushButton_make_sample_clicked();
    void updateColorant(int index);
    void on_comboBox_color_file_currentIndexChanged(const QString &file);
    void on_pushButton_save_fomula_clicked();

private:
    void retranslate();
    void warn(const QString &text);
    int rowsInUse() const;
    // The amounts of the rows in use; false after the message when one is empty.
    bool readAmounts(int rows, QVector<double> &amounts);
    // The coefficient records of the rows in use; false when Make is to end.
    bool readColorants(const QString &file, int rows);
    bool readColorant(const QString &file, int numero, tx::colorant &colorant);

    Ui::TestRecipe *ui;
    QVector<QComboBox *> colorantCombos;
    QVector<QLineEdit *> quantityEdits;
    QVector<double> coefficients;
    QVector<int> colorantNumeros;
    QVector<tx::colorant> chosenColorants;
    QRegExpValidator *m_validator = nullptr;
};

// Opens a new recipe test without parent with the colorant files listed, modeless; it is
// deleted when closed.
void openTestRecipe();
