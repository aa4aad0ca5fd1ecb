/*
 * Overriding run() means no event loop starts: the thread passes the stored pointer to an empty
 * function and finishes.
 */
#include "SpectrometerThread.h"

SpectrometerThread::SpectrometerThread(QObject *worker, QObject *parent)
    : QThread(parent)
    , m_worker(worker)
{
}

void SpectrometerThread::run()
{
    work(m_worker);
}

void SpectrometerThread::work(QObject *)
{
}
