#include "AutoColorMatchEx.h"

#include "ColorantLibrary.h"
#include "Combinations.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

QVector<int> recipeSizes(bool coordinateMode)
{
    return coordinateMode ? QVector<int>{4, 5, 6} : QVector<int>{2, 3, 4, 5, 6};
}

// The largest size that some file has enough colorants for.
int largestSize(const QVector<tx::ColorantSet> &sets, const QVector<int> &sizes)
{
    int largest = 0;
    for (const tx::ColorantSet &set : sets) {
        for (int k : sizes) {
            if (combinationCount(set.colorants.size(), k) > 0)
                largest = std::max(largest, k);
        }
    }
    return largest;
}

} // namespace

AutoColorMatchEx::AutoColorMatchEx(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QVector<kq::FormulaEx> *>("QVector<kq::FormulaEx>*");
    m_control.progress = [this](qint64 done, qint64 total) { emit progress(double(done) * 10000.0 / double(total)); };
}

void AutoColorMatchEx::setRunInputs(const QString &databasePath, const kq::ModelSnapshot &model)
{
    m_databasePath = databasePath;
    m_model = model;
}

void AutoColorMatchEx::run()
{
    if (!m_model.hasStandard()) {
        emit showWarning();
        endRun();
        return;
    }
    emit toStarting();
    m_results.clear();
    m_largestRecipeSize = 0;
    const kq::ColorantLibrary library = kq::readColorantLibrary(m_databasePath);
    if (!library.failure.isEmpty())
        emit libraryUnreadable(m_databasePath, library.failure);
    else if (!library.complete)
        emit missingCoefficients(library.incompleteColorant, library.incompleteFile);
    else if (!stopFlag())
        search(library.sets);
    endRun();
}

// A run that was stopped reports nothing, even when its last combination was done.
void AutoColorMatchEx::search(const QVector<tx::ColorantSet> &sets)
{
    const tx::RecipeSearchJob job = searchJob(sets);
    tx::RecipeSearchResult result = tx::searchRecipes(job, m_control);
    if (stopFlag())
        return;
    m_results = std::move(result.best);
    m_largestRecipeSize = largestSize(sets, job.recipeSizes);
    emit top10Result(&m_results);
}

tx::RecipeSearchJob AutoColorMatchEx::searchJob(const QVector<tx::ColorantSet> &sets) const
{
    tx::RecipeSearchJob job;
    job.model = m_model;
    job.sets = sets;
    job.recipeSizes = recipeSizes(m_coordinateMode);
    job.mode = m_coordinateMode ? tx::MatchMode::Coordinates : tx::MatchMode::Curve;
    job.internalReflection[0] = m_model.ka2;
    job.internalReflection[1] = m_model.kb2;
    job.internalReflection[2] = m_model.kc2;
    job.internalReflection[3] = m_model.kd2;
    job.keep = reportedRecipes;
    job.threads = m_threads;
    return job;
}

// Only the thread an object belongs to can move it, so the worker hands itself back to the
// GUI thread before toStop tells its owner that the next run may move it again.
void AutoColorMatchEx::endRun()
{
    QThread *runThread = QThread::currentThread();
    QThread *guiThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : runThread;
    if (thread() == runThread && runThread != guiThread)
        moveToThread(guiThread);
    emit toStop();
    if (runThread != guiThread)
        runThread->quit();
}

QThread *startRunThread(AutoColorMatchEx *worker)
{
    auto *thread = new QThread;
    worker->moveToThread(thread);
    // Connected before the start, so the run cannot be missed.
    QObject::connect(thread, &QThread::started, worker, &AutoColorMatchEx::run);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return thread;
}
