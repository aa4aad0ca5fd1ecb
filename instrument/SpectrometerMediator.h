#pragma once

#include <QObject>
#include <QVector>
#include <atomic>

class Meterlink;

// The one caller of Meterlink. It lives on the panel's worker thread, turns each request
// into one Meterlink call and answers with a result signal. Meterlink's drivers block on
// the port without running the thread's event loop, so one call ends before the next
// request is taken from the queue.
class SpectrometerMediator : public QObject
{
    Q_OBJECT

public:
    explicit SpectrometerMediator(QObject *parent = nullptr);
    ~SpectrometerMediator() override;

    // Thread-safe: requests not yet started are dropped from now on.
    void stop() { m_stopped = true; }

public slots:
    void connection();
    void disconnect();
    void zeroCalibration();
    void whiteCalibration();
    void measure();

signals:
    void connectionResult(bool ok);
    void disconnectResult();
    void zeroCalibrationResult(bool ok);
    void whiteCalibrationResult(bool ok);
    void measureResult(bool ok, QVector<double> values);

private:
    Meterlink *meterlink;
    std::atomic<bool> m_stopped{false};
};
