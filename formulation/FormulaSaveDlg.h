#pragma once

#include <QDialog>

namespace Ui {
class FormulaSaveDlg;
}

// Asks for the formula file and the name under which a corrected recipe is stored; it only
// collects the two texts. Accepted only with both given, trimmed.
class FormulaSaveDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FormulaSaveDlg(QWidget *parent = nullptr);
    ~FormulaSaveDlg() override;

    QString formulaFile() const { return m_formulaFile; }
    QString formulaName() const { return m_formulaName; }
    // Why the list of files could not be read (the database busy or locked); empty when it
    // was. The caller shows it instead of the dialog.
    QString readFailure() const { return m_readFailure; }

private slots:
    void on_comboBox_formula_file_currentIndexChanged(const QString &text);
    void on_lineEdit_formula_name_editingFinished();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    Ui::FormulaSaveDlg *ui;
    QString m_formulaFile;
    QString m_formulaName;
    QString m_readFailure;
};
