/*
 * Lists the database's colorant files as targets and keeps the chosen file and name for the caller
 * to read after acceptance. The name is taken when its field finishes editing, the file once more
 * on OK.
 */
#include "FormulaSaveDlg.h"
#include "ui_FormulaSaveDlg.h"

#include "MessageBox.h"
#include "TxSql.h"

FormulaSaveDlg::FormulaSaveDlg(QWidget *parent) : QDialog(parent), ui(new Ui::FormulaSaveDlg)
{
    ui->setupUi(this);
    m_formulaFile = QString();
    ui->comboBox_formula_file->addItems(kq::TxSql::instance().colorantFiles());
    // Read directly after the query it reports on, before another query can intervene.
    m_readFailure = kq::TxSql::instance().passingFailure();
    // Nothing is preselected, so OK is refused until a file is given.
    ui->comboBox_formula_file->setCurrentIndex(-1);
}

FormulaSaveDlg::~FormulaSaveDlg()
{
    delete ui;
}

void FormulaSaveDlg::on_comboBox_formula_file_currentIndexChanged(const QString &text)
{
    m_formulaFile = text;
}

void FormulaSaveDlg::on_lineEdit_formula_name_editingFinished()
{
    m_formulaName = ui->lineEdit_formula_name->text().trimmed();
}

// A file typed in counts as well as one chosen from the list.
void FormulaSaveDlg::on_pushButton_ok_clicked()
{
    m_formulaFile = ui->comboBox_formula_file->currentText().trimmed();
    if (!m_formulaName.isEmpty() && !m_formulaFile.isEmpty())
        accept();
    else
        warningBox(tr("please insert the file name!!"));
}

void FormulaSaveDlg::on_pushButton_cancel_clicked()
{
    reject();
}
