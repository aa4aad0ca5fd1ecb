#pragma once

// A serial instrument driver under test (WR2040, CM2600D) on a fresh simulated instrument
// of its kind: the test class derives from it after QObject, calls createDriver() in its
// init() and destroyDriver() in its cleanup().

#include "LinkFixtures.h"
#include "PtyInstrument.h"
#include "SerialExchange.h"

#include <QtTest>
#include <functional>
#include <memory>

template <typename Instrument, typename Driver>
class SerialDriverFixture
{
protected:
    // The instrument, and the driver on its port, not yet opened.
    void createDriver()
    {
        m_instrument = std::make_unique<Instrument>();
        QVERIFY(m_instrument->ok());
        m_driver = std::make_unique<Driver>(m_instrument->port());
    }

    void destroyDriver()
    {
        m_driver.reset();
        m_instrument.reset();
        m_waits.reset();
    }

    // The driver's next exchanges take these waits, until destroyDriver().
    void setWaits(const SerialTimeouts &waits)
    {
        if (!m_waits)
            m_waits = std::make_unique<LinkTimeoutsFixture>();
        m_waits->change([&](orv::LinkTimeouts &timeouts) { timeouts.serial = waits; });
    }

    // Short enough that a silent instrument costs little, long enough for a loaded machine.
    static SerialTimeouts shortWaits()
    {
        SerialTimeouts waits;
        waits.firstBytesMs = 200;
        waits.calibrationSettleMs = 50;
        waits.measurementSettleMs = 50;
        waits.resyncMs = 500;
        return waits;
    }

    // The table of a late reply's test: how many measurements give up while it is held, and
    // whether it goes out before the next measurement or when that one's first request
    // arrives.
    static void lateReplyRows()
    {
        QTest::addColumn<int>("callsGivingUp");
        QTest::addColumn<bool>("releasedBeforeTheCall");
        // The instrument answers in order, so a late reply comes before the answers to every
        // later request. At the real waits (12 s for a reply, 4 s for the status query after
        // a failure) and a user who measures again at once and then every 4 s: a reply 3 s
        // after the time-out comes during the next call, one 6 s after it once the next call
        // gave up, one 10 s after it once two calls gave up. Here the reply is held until the
        // test lets it go, not timed.
        QTest::newRow("3 s, measured again after it came") << 0 << true;
        QTest::newRow("3 s, measured again at once") << 0 << false;
        QTest::newRow("6 s, one call gave up before it") << 1 << false;
        QTest::newRow("10 s, two calls gave up before it") << 2 << false;
    }

    // On the opened driver, a measurement whose answer the test has set times out with its
    // reply held back; the row's calls give up while it is held; answerLater then sets the
    // answer to what follows, the reply goes out as the row says, and one more measurement
    // runs: its result and values.
    void measureAfterALateReply(const std::function<void()> &answerLater, bool &measured, QVector<double> &values)
    {
        QFETCH(int, callsGivingUp);
        QFETCH(bool, releasedBeforeTheCall);
        PtyInstrument::Switches held;
        held.holdAnswers = true;
        m_instrument->setSwitches(held);
        values = QVector<double>{7.0};
        QVERIFY(!m_driver->measure(values));

        answerLater();
        for (int call = 0; call < callsGivingUp; ++call) {
            QVERIFY(!m_driver->measure(values));
            QCOMPARE(values, QVector<double>{7.0});
        }
        const int sent = m_instrument->answersSent();
        if (releasedBeforeTheCall) {
            m_instrument->setSwitches(PtyInstrument::Switches());
            m_instrument->releaseHeld();
            QTRY_VERIFY(m_instrument->answersSent() > sent);
        } else {
            PtyInstrument::Switches releasedByTheRequest;
            releasedByTheRequest.releaseHeldOnRequest = true;
            m_instrument->setSwitches(releasedByTheRequest);
        }
        measured = m_driver->measure(values);
        QVERIFY(m_instrument->answersSent() > sent);
    }

    // Waits short enough for a test, with the status query after a failure answered at once
    // when it succeeds.
    static SerialTimeouts lateReplyWaits()
    {
        SerialTimeouts waits = shortWaits();
        waits.resyncMs = 2000;
        return waits;
    }

    std::unique_ptr<Instrument> m_instrument;
    std::unique_ptr<Driver> m_driver;
    std::unique_ptr<LinkTimeoutsFixture> m_waits;
};
