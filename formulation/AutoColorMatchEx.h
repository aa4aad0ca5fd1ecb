#pragma once

#include "FormulaEx.h"
#include "ModelSnapshot.h"
#include "RecipeSearch.h"

#include <QObject>
#include <QString>
#include <QVector>

class QThread;

// Automatic colour matching: every combination of 4, 5 and 6 colorants (2 to 6 off the
// coordinate mode) within each colorant file of the database gets its amounts from the
// recipe optimiser, and the recipes nearest the standard are reported. A recipe never
// mixes two files; each file's recipes use its own K1.
//
// The worker lives on the GUI thread between runs. For a run its owner hands it the inputs,
// moves it to a new thread and starts it there through run(); the run reads the database
// through a connection of its own, spreads the combinations over every core, and at its end
// moves itself back to the GUI thread, emits toStop and asks its thread to quit. Signals of
// one run come in this order: showWarning, toStop; or toStarting, progress any number of
// times, at most one of top10Result, missingCoefficients and libraryUnreadable, toStop.
class AutoColorMatchEx : public QObject
{
    Q_OBJECT

public:
    explicit AutoColorMatchEx(QObject *parent = nullptr);

    // Written between runs only.
    void setCoordinateMode(bool on) { m_coordinateMode = on; }
    bool coordinateMode() const { return m_coordinateMode; }
    // The database file and the copy of the model (standard, weighting tables, colour
    // settings, ka2 to kd2) the next run works on; what changes in the live model during
    // a run reaches the next one only.
    void setRunInputs(const QString &databasePath, const kq::ModelSnapshot &model);
    // Threads of the search; 0, the default, takes one per processor core. The result does
    // not depend on it.
    void setThreadCount(int threads) { m_threads = threads; }

    // Any thread may write it; a set flag ends the run at its next combination.
    void setStopFlag(bool stop) { m_control.stop = stop; }
    bool stopFlag() const { return m_control.stop.load(); }

    // The largest recipe size of the last complete run: the number of colorant columns
    // its whole list of recipes would need. 0 after any other run.
    int largestRecipeSize() const { return m_largestRecipeSize; }

    // The most recipes a run reports.
    static constexpr int reportedRecipes = 10;

public slots:
    void run();

signals:
    void toStarting();
    void toStop();
    // The worker's list of the best recipes, ascending dE; unchanged until the next run.
    void top10Result(QVector<kq::FormulaEx> *results);
    // Ten-thousandths of the run done; rising, at most 10,000 times a run, 10000 last on a
    // complete run.
    void progress(double value);
    void showWarning();
    // A colorant of the file has no K or no S coefficient row: nothing was matched.
    void missingCoefficients(const QString &colorant, const QString &file);
    // The database file could not be read (SQLite's reason: another program holds it, say):
    // nothing was matched, which is not the same as no recipe found.
    void libraryUnreadable(const QString &databasePath, const QString &reason);

private:
    tx::RecipeSearchJob searchJob(const QVector<tx::ColorantSet> &sets) const;
    void search(const QVector<tx::ColorantSet> &sets);
    void endRun();

    bool m_coordinateMode = true;
    QVector<kq::FormulaEx> m_results;
    int m_largestRecipeSize = 0;
    QString m_databasePath;
    kq::ModelSnapshot m_model;
    int m_threads = 0;
    tx::RecipeSearchControl m_control; // the stop flag and the progress report
};

// Starts a run of the worker, idle on the calling thread: moves it to a new thread, which
// runs it once started and deletes itself once finished. The thread is returned for a
// caller that must wait for it.
QThread *startRunThread(AutoColorMatchEx *worker);

Q_DECLARE_METATYPE(QVector<kq::FormulaEx> *)
