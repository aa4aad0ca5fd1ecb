#pragma once

#include "FormulaEx.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class AutoColorMatchEx;
class QCloseEvent;
class QMouseEvent;
class QThread;

// The operator's view of automatic colour matching: starts one run of the worker at a
// time, each on a new thread, shows its progress and the ten best recipes of the last run,
// and turns a chosen recipe into a quality-control sample, a stored formula or a text file.
class AutomaticColorMatching : public QWidget
{
    Q_OBJECT

public:
    explicit AutomaticColorMatching(QWidget *parent = nullptr);
    // Stops a run in progress and waits for its thread, so that the worker goes with the
    // window.
    ~AutomaticColorMatching() override;

    // Shows the window within its parent (a hidden dock stays hidden) and clicks Automatic;
    // ignored while a run is in progress.
    void startMatching();
    void updateLanguage();
    // Rebuilds the table from the list (at most its first ten recipes) and keeps a copy.
    void showResults(QVector<kq::FormulaEx> *list);
    // The recipe text file, both headings as written whatever the language.
    QString recipeText(const kq::FormulaEx &recipe) const;

    AutoColorMatchEx *worker() const { return m_worker; }
    bool isRunning() const { return m_running; }
    const QVector<kq::FormulaEx> &results() const { return m_results; }

    static constexpr int shownRecipes = 10;

private slots:
    void on_pushButton_automatic_color_matching_clicked();
    void on_pushButton_sample_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_save_text_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Form;

    void buildForm();
    void connectWorker();
    void retranslate();
    void runStarted();
    void runEnded();
    void takeResults(QVector<kq::FormulaEx> *list);
    void warnUnreadableLibrary(const QString &databasePath, const QString &reason);
    void warnMissingCoefficients(const QString &colorant, const QString &file);
    QStringList headerLabels(int colorants) const;
    void fillRow(int row, const kq::FormulaEx &recipe, int colorants);
    // The recipe of the first selected row; null, after the message, without a selection.
    const kq::FormulaEx *chosenRecipe(const QString &refusal);

    Form *ui;
    AutoColorMatchEx *m_worker;
    bool m_running = false;
    QVector<kq::FormulaEx> m_results;
    // Colorant columns the table keeps for the last complete run, whose best ten may all be
    // smaller recipes than its largest.
    int m_recipeColumns = 0;
    // The run in progress began (toStarting) and has not reported its recipes yet.
    bool m_awaitingResults = false;
    QPointer<QThread> m_thread;
};
