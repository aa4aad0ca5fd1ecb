#pragma once

#include "FormulaEx.h"
#include "KubelkaMunk.h"
#include "RecipeSearch.h"
#include "Records.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class CombinationRun;
class QAction;
class QMenu;
class QPoint;

namespace Ui {
class FormulationByCombinations;
}

// Recipes for the standard from the colorants the operator picks: every combination of k
// of the selected colorants of one file gets amounts from the recipe optimiser, and the
// best recipes are listed by their difference to the standard. From the list a recipe
// becomes a sample, an HTML view, a text file or a stored formula.
//
// The search runs off the GUI thread on a copy of everything it reads, taken at the click:
// the standard, tables and settings, the file's colorants, K1 and the names' numbers, and
// the matching mode. What changes in the window or the model meanwhile reaches the next
// run only.
class FormulationByCombinations : public QWidget
{
    Q_OBJECT

public:
    explicit FormulationByCombinations(QWidget *parent = nullptr);
    // Stops a run in progress and waits for it.
    ~FormulationByCombinations() override;

    void updateColorantFiles();
    void setColorantFile(const QString &file);
    void updateLanguage();

    QString recipeText(const kq::FormulaEx &recipe) const;
    QString recipeHtml(const kq::FormulaEx &recipe) const;

    // The best recipes of the last complete run, the lowest dE first; empty while a run
    // is in progress.
    const QVector<kq::FormulaEx> &results() const { return m_results; }

    // The reactions to the context menu's actions. The form has no buttons of these names,
    // so they are no slots that the form would look for.
    void on_toolButton_make_a_sample_clicked();
    void on_toolButton_view_color_formula_clicked();
    void on_toolButton_save_color_formula_clicked();
    void on_toolButton_save_formula_clicked();

    // The most rows the result table shows.
    static constexpr int shownResults = 20;

private slots:
    void on_comboBox_colorant_file_currentIndexChanged(const QString &file);
    void on_listWidget_colorants_itemSelectionChanged();
    void on_spinBox_colorant_number_valueChanged(int k);
    void on_toolButton_calculation_clicked();
    void on_tableWidget_customContextMenuRequested(const QPoint &position);

    void showProgress(qint64 done, qint64 total);
    // The lists that another program's hold on the database kept from being read.
    void readUnreadLists();
    void showResults(const tx::RecipeSearchResult &result);

private:
    void createContextMenu();
    void updateHeader(int k);
    QStringList selectedNames() const;
    tx::RecipeSearchJob searchJob(const QStringList &names, int k) const;
    void startProgress(qint64 count);
    void fillRow(int row, const kq::FormulaEx &result);
    // The recipe at the lowest selected row, null after the refusal's message or when
    // that row holds none.
    const kq::FormulaEx *chosenRecipe();

    QMenu *m_contextMenu = nullptr;
    QAction *m_viewAction = nullptr;
    QAction *m_sampleAction = nullptr;
    QAction *m_saveFormulaAction = nullptr;
    QAction *m_saveTextAction = nullptr;
    Ui::FormulationByCombinations *ui;
    QVector<QPair<int, QString>> m_colorantEntries;
    QMap<QString, int> m_numbers; // name to MATIERES numero in the current file
    QVector<tx::colorant> m_colorantData;
    QVector<int> m_colorantNumbers;
    QVector<kq::FormulaEx> m_results; // the best of the last run, ascending dE
    qint64 m_resultCount = 0;          // combinations of the last run
    double m_k1 = tx::saundersonDefaults::k1;
    double m_ka2 = tx::saundersonDefaults::ka2;
    double m_kb2 = tx::saundersonDefaults::kb2;
    double m_kc2 = tx::saundersonDefaults::kc2;
    double m_kd2 = tx::saundersonDefaults::kd2;
    QVector<double> m_coefficients;
    qint64 m_progressScale = 1;
    QElapsedTimer m_clock; // from the click of the last calculation
    CombinationRun *m_run = nullptr;
    bool m_filesUnread = false;     // the database was held when the files were read
    bool m_colorantsUnread = false; // the same for the current file's colorants
};
