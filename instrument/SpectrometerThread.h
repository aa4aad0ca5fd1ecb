#pragma once

#include <QThread>

// A thread meant to run an instrument object's work. The work was never written: the thread
// hands its object to an empty step and ends at once.
class SpectrometerThread : public QThread
{
    Q_OBJECT

public:
    SpectrometerThread(QObject *worker, QObject *parent = nullptr);

protected:
    void run() override;

private:
    static void work(QObject *worker);

    QObject *m_worker;
};
