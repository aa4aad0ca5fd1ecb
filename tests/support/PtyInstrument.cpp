/*
 * Simulates an instrument that cuts requests out of the host's bytes and answers them as its
 * switches say. Bytes gather in a pending buffer until takeRequest() finds a request; the reply is
 * then sent, held or dropped. m_mutex guards the switches, buffers and counters but is released
 * for writes and pauses, so a test can look or change switches meanwhile.
 */
#include "PtyInstrument.h"

PtyInstrument::PtyInstrument() : PseudoTerminal(OwnSlave::closed)
{
}

void PtyInstrument::setSwitches(const Switches &switches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches = switches;
}

std::string PtyInstrument::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int PtyInstrument::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int PtyInstrument::answersSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers;
}

bool PtyInstrument::hostOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hostOpen;
}

int PtyInstrument::hostCloses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hostCloses;
}

void PtyInstrument::write(const std::string &bytes)
{
    writeNow(bytes);
}

bool PtyInstrument::writeNow(const std::string &bytes)
{
    return writeAll(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

void PtyInstrument::hostLine(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the change from open to closed counts, so a hang-up reported again on each wait adds
    // one close, not many.
    if (m_hostOpen && !open)
        ++m_hostCloses;
    m_hostOpen = open;
}

void PtyInstrument::releaseHeld()
{
    std::vector<std::string> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_held);
    }
    sendHeld(std::move(held));
}

void PtyInstrument::sendHeld(std::vector<std::string> held)
{
    for (const std::string &bytes : held) {
        // A failed write drops the remaining answers uncounted.
        if (!writeNow(bytes))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answers;
    }
}

void PtyInstrument::answer(const std::string &bytes)
{
    // The switches are copied once, so a change made midway affects only later answers. Silence
    // wins over holding: a silent instrument keeps nothing for later.
    const Switches switches = [this, &bytes] {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_switches.holdAnswers && !m_switches.silent)
            m_held.push_back(bytes);
        return m_switches;
    }();
    if (switches.silent || switches.holdAnswers || !pauseFor(switches.answerDelayMs))
        return;
    if (!switches.garbage.empty() && !writeNow(switches.garbage))
        return;
    // Zero means one piece. With 10 bytes and a chunk of 4 the writes are 4, 4 and 2 bytes, with a
    // pause before the second and third.
    const std::size_t chunk = switches.chunk ? switches.chunk : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        if (at && !pauseFor(switches.chunkPauseMs))
            return;
        if (!writeNow(bytes.substr(at, chunk)))
            return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_answers;
}

void PtyInstrument::received(const std::uint8_t *bytes, std::size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(reinterpret_cast<const char *>(bytes), size);
        m_pending.append(reinterpret_cast<const char *>(bytes), size);
    }
    // One read may bring several requests or only part of one, so the loop runs until
    // takeRequest() finds no more. It is called under m_mutex and so must not use methods that
    // lock it.
    for (;;) {
        std::string reply;
        bool unplug = false;
        std::vector<std::string> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.empty() || !takeRequest(m_pending, reply))
                break;
            ++m_requests;
            unplug = m_switches.unplugOnRequest;
            if (m_switches.releaseHeldOnRequest && !m_switches.holdAnswers)
                held.swap(m_held);
        }
        // The request has been counted, but it gets no answer.
        if (unplug) {
            closeMaster();
            return;
        }
        // Held answers go out before the new one, keeping the order of the requests.
        sendHeld(std::move(held));
        answer(reply);
    }
}
