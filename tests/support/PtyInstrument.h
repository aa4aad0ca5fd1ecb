#pragma once

// A serial instrument simulated on the master side of a pseudo-terminal pair; the driver
// under test opens the slave side as it would open the instrument's USB serial port.
// Plain C++ (a std::thread polling the master) so that no Qt event loop is needed for
// the instrument to answer while the driver blocks.
//
// The instrument records every byte the host sends. A subclass cuts requests out of the
// received bytes and answers them; the switches break the line the way real ones break:
// late, in pieces, with garbage in front, or not at all. Closing the master unplugs the
// instrument.

#include "portcatalogue.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

class PtyInstrument
{
public:
    struct Switches
    {
        int answerDelayMs = 0;    // pause before every answer
        std::size_t chunk = 0;    // answer in pieces of this many bytes (0: whole)
        int chunkPauseMs = 0;     // pause between pieces
        std::string garbage;      // bytes written before every answer
        bool silent = false;      // answers nothing
        bool unplugOnRequest = false; // closes the master when a request arrives
    };

    PtyInstrument();
    virtual ~PtyInstrument();
    PtyInstrument(const PtyInstrument &) = delete;
    PtyInstrument &operator=(const PtyInstrument &) = delete;

    bool ok() const { return m_master >= 0; }
    const std::string &slavePath() const { return m_slavePath; }
    // The instrument's port as the catalogue lists it, and its TINTRIX_SERIAL_PORTS entry.
    orv::PortInfo port(const std::string &name = "COM7", const std::string &description = std::string(),
                       const std::string &manufacturer = std::string()) const;
    std::string catalogueEntry(const std::string &name, const std::string &description,
                               const std::string &manufacturer = std::string()) const;

    void setSwitches(const Switches &switches);
    std::string received() const;          // every byte the host sent, in order
    int requests() const;                  // requests recognised so far
    int answersSent() const;               // answers written whole
    bool hostOpen() const;                 // the host holds the slave side open
    int hostCloses() const;                // times the host closed the slave side
    void unplug();                         // closes the master
    void write(const std::string &bytes);  // raw bytes to the host, at once

protected:
    // Called from the instrument's thread with the bytes not yet taken as a request. When
    // pending holds a whole request, removes it, sets answer and gives true.
    virtual bool takeRequest(std::string &pending, std::string &answer) = 0;
    // Subclasses call start() last in their constructor and stop() first in their
    // destructor, so takeRequest never runs on a half-built object.
    void start();
    void stop();
    mutable std::mutex m_mutex;

private:
    void run();
    void readInput();
    void answer(const std::string &bytes);
    bool writeNow(const std::string &bytes);
    bool pauseFor(int ms);    // false when stopping

    int m_master = -1;
    std::string m_slavePath;
    std::thread m_thread;
    std::condition_variable m_wake;
    bool m_stopping = false;
    Switches m_switches;
    std::string m_received;
    std::string m_pending;
    int m_requests = 0;
    int m_answers = 0;
    int m_hostCloses = 0;
    bool m_hostOpen = false;
};
