#pragma once

#include "DeviceChangeSource.h"

// Puts a source of its own in the place of the process's device-change source for its
// lifetime; fire() announces a change as the system would.
class DeviceChangeFixture
{
public:
    DeviceChangeFixture() { DeviceChangeSource::setInstance(&m_source); }
    ~DeviceChangeFixture() { DeviceChangeSource::setInstance(nullptr); }
    DeviceChangeFixture(const DeviceChangeFixture &) = delete;
    DeviceChangeFixture &operator=(const DeviceChangeFixture &) = delete;

    void fire() { m_source.announce(); }

private:
    DeviceChangeSource m_source;
};
