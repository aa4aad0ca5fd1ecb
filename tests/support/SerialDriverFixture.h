#pragma once

// A serial instrument driver under test (WR2040, CM2600D) on a fresh simulated instrument
// of its kind: the test class derives from it after QObject, calls createDriver() in its
// init() and destroyDriver() in its cleanup().

#include "LinkFixtures.h"
#include "SerialExchange.h"

#include <QtTest>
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

    std::unique_ptr<Instrument> m_instrument;
    std::unique_ptr<Driver> m_driver;
    std::unique_ptr<LinkTimeoutsFixture> m_waits;
};
