#pragma once

// A serial instrument simulated on a pseudo-terminal pair (PseudoTerminal).
//
// The instrument records every byte the host sends. A subclass cuts requests out of the
// received bytes and answers them; the switches break the line the way real ones break:
// late, in pieces, with garbage in front, or not at all. Closing the master unplugs the
// instrument.

#include "PseudoTerminal.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class PtyInstrument : public PseudoTerminal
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
        // A reply later than any wait: answers queue up in order instead of going out, until
        // releaseHeld() or, with releaseHeldOnRequest, until the next request arrives (the
        // queue goes out first, then that request's answer, as an instrument that answers
        // in order would send them).
        bool holdAnswers = false;
        bool releaseHeldOnRequest = false;
    };

    PtyInstrument();

    void setSwitches(const Switches &switches);
    std::string received() const;          // every byte the host sent, in order
    int requests() const;                  // requests recognised so far
    int answersSent() const;               // answers written whole
    bool hostOpen() const;                 // the host holds the slave side open
    int hostCloses() const;                // times the host closed the slave side
    void unplug() { closeMaster(); }
    void write(const std::string &bytes);  // raw bytes to the host, at once
    // Sends the held answers, in order, from the calling thread (while no request is being
    // answered); they count as sent once written.
    void releaseHeld();

protected:
    // Called from the instrument's thread with the bytes not yet taken as a request. When
    // pending holds a whole request, removes it, sets answer and gives true.
    virtual bool takeRequest(std::string &pending, std::string &answer) = 0;
    mutable std::mutex m_mutex;

private:
    void received(const std::uint8_t *bytes, std::size_t size) override;
    void hostLine(bool open) override;
    void answer(const std::string &bytes);
    bool writeNow(const std::string &bytes);
    void sendHeld(std::vector<std::string> held);

    Switches m_switches;
    std::string m_received;
    std::string m_pending;
    std::vector<std::string> m_held;
    int m_requests = 0;
    int m_answers = 0;
    int m_hostCloses = 0;
    bool m_hostOpen = false;
};
