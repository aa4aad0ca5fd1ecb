#pragma once

// The pseudo-terminal pair every simulated instrument sits on: the instrument owns the
// master side, the driver under test opens the slave side by path or through a catalogue
// entry, as it would open the instrument's USB serial port. A thread of the base waits on
// the master and hands the host's bytes to received(); plain C++ (std::thread and poll),
// so that no Qt event loop is needed while the driver blocks and the ThreadSanitizer
// build sees every lock. Closing the master unplugs the instrument.

#include "portcatalogue.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class PseudoTerminal
{
public:
    // Whether the instrument holds a slave handle of its own. Without one the master sees
    // the host open and close the port (hostLine); with one it never sees a hang-up.
    enum class OwnSlave { closed, keptOpen };

    explicit PseudoTerminal(OwnSlave ownSlave);
    virtual ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // The master is open: created and not unplugged.
    bool ok() const;
    const std::string &slavePath() const { return m_slavePath; }
    // The instrument's port as the catalogue lists it, and its TINTRIX_SERIAL_PORTS entry.
    orv::PortInfo port(const std::string &name = "COM7", const std::string &description = std::string(),
                       const std::string &manufacturer = std::string()) const;
    std::string catalogueEntry(const std::string &name, const std::string &description,
                               const std::string &manufacturer = std::string()) const;

    // Closes the master, from any thread: the host sees the device go.
    void closeMaster();
    // Processor seconds the instrument's thread has used so far (0 before it runs), so that
    // a benchmark can tell the instrument's share from the host's.
    double processorSeconds();

protected:
    // Subclasses call start() last in their constructor and stop() first in their
    // destructor, so the hooks never run on a half-built object.
    void start();
    void stop();

    // Called on the instrument's thread with what the host sent.
    virtual void received(const std::uint8_t *bytes, std::size_t size) = 0;
    // Called on the instrument's thread after every wait: whether the host holds the port.
    virtual void hostLine(bool open) { static_cast<void>(open); }

    // Writes every byte to the host; false when the master closed or the instrument stops.
    bool writeAll(const std::uint8_t *bytes, std::size_t size);
    // Pauses the calling thread; false when the instrument stops meanwhile.
    bool pauseFor(int ms);

private:
    void run();
    void closeMasterNow();

    std::string m_slavePath;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    mutable std::mutex m_fdMutex;
    std::condition_variable m_changed;
    int m_master = -1;
    bool m_stopping = false;
};
