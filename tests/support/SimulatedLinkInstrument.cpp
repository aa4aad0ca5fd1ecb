/*
 * Plays the instrument's end of a framed serial protocol, so that host code can be tested without
 * hardware. received() cuts frames out of the byte stream and records them, handle() sorts them by
 * type, and handle_data() joins request fragments until answer_request() can choose an answer. A
 * response waits in m_outgoing and moves on one fragment at a time, driven by the host's
 * acknowledgements. State shared with the test's thread is guarded by m_mutex, which is released
 * before anything is sent; m_write_mutex keeps whole writes apart.
 */
#include "SimulatedLinkInstrument.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

using Bytes = SimulatedLinkInstrument::Bytes;

// Written apart from the library's table-driven CRC: bit by bit, most significant first.
std::uint16_t crc_ccitt_false(const std::uint8_t *bytes, std::size_t size)
{
    // With this start value an empty payload has the CRC 0xFFFF, which is what an error frame
    // without data carries.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

// Gives the size of a host frame by its type byte, or 0 for an unknown type, which makes
// received() search on. For 0xA6 the 10 bytes are the header only; received() adds the length it
// holds.
std::size_t host_frame_size(std::uint8_t type)
{
    switch (type) {
    case 0xA1: return 9;
    case 0xA2: return 13;
    case 0xA6: return 10;
    case 0xA7: return 8;
    default: return (type >= 0xA3 && type <= 0xA9) ? 4 : 0;
    }
}

// Reads little-endian. A word that does not fit wholly gives 0, so a command with too few
// arguments asks for zero records instead of reading past the end.
std::uint32_t u32_at(const Bytes &bytes, std::size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8
        | std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

void put_u32(Bytes &bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

// The word carries the verdict: the next expected index when accepted, 0x80 in the top byte with
// the refused index, or 0xFF in the top byte with an error code.
Bytes acknowledgement(std::uint8_t session, std::uint32_t word)
{
    Bytes bytes{0xAA, 0x55, 0xA7, session};
    put_u32(bytes, word);
    return bytes;
}

Bytes with_command(std::uint8_t command, const Bytes &data)
{
    // The vector is filled with the command byte throughout; the copy then overwrites all but the
    // first.
    Bytes message(1 + data.size(), command);
    std::copy(data.begin(), data.end(), message.begin() + 1);
    return message;
}

// The index is the seed, so neighbouring records differ. The cap of 64 bounds the answer to 64 *
// 256 = 16384 bytes, whatever count the host asks for.
Bytes records(std::uint32_t count)
{
    Bytes bytes;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 64); ++i) {
        const Bytes record = SimulatedLinkInstrument::record_pattern(256, std::uint8_t(i));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

} // namespace

SimulatedLinkInstrument::SimulatedLinkInstrument() : PseudoTerminal(OwnSlave::keptOpen)
{
    start();
}

SimulatedLinkInstrument::~SimulatedLinkInstrument()
{
    stop();
}

std::string SimulatedLinkInstrument::catalogue_entry(const std::string &name, const std::string &description,
                                                     const std::string &manufacturer) const
{
    return catalogueEntry(name, description, manufacturer);
}

void SimulatedLinkInstrument::set_switches(const Switches &switches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches = switches;
    // -1 makes the next request frame load the new negative_acks instead of finishing an old
    // countdown.
    m_negatives_left = -1;
}

SimulatedLinkInstrument::Switches SimulatedLinkInstrument::switches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switches;
}

// Takes effect beyond the connect reply: later frames carry this session, and the packet size sets
// how responses are cut.
void SimulatedLinkInstrument::set_connect_reply(std::uint8_t session_id, std::uint16_t packet_size,
                                                std::uint32_t device_type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session = session_id;
    m_packet_size = packet_size;
    m_device_type = device_type;
}

void SimulatedLinkInstrument::set_answer(std::uint8_t command, const Answer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[command] = answer;
}

void SimulatedLinkInstrument::set_data(std::uint8_t command, const Bytes &bytes)
{
    Answer answer;
    answer.kind = Answer::data;
    answer.bytes = bytes;
    set_answer(command, answer);
}

// Reproducible bytes a test can compute for itself: seed 1 gives 32, 39, 46 and so on, modulo 256.
Bytes SimulatedLinkInstrument::record_pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed * 31 + i * 7 + 1);
    return bytes;
}

std::vector<SimulatedLinkInstrument::Request> SimulatedLinkInstrument::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<Bytes> SimulatedLinkInstrument::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<std::uint32_t> SimulatedLinkInstrument::host_acknowledgements() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_host_acks;
}

std::size_t SimulatedLinkInstrument::frame_count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

// Gives true at once when enough frames are already recorded, false when the time runs out first.
// The wait releases m_mutex, so the instrument's thread can go on recording.
bool SimulatedLinkInstrument::wait_for_frames(std::size_t count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_frames.size() >= count; });
}

// Input may arrive split or joined anywhere, so the rest stays in m_input between calls and the
// loop takes out every whole frame before it returns.
void SimulatedLinkInstrument::received(const std::uint8_t *bytes, std::size_t size)
{
    m_input.insert(m_input.end(), bytes, bytes + size);
    for (;;) {
        std::size_t start = 0;
        // Stops one byte before the end: a last 0x55 may be the first half of a header whose 0xAA
        // is still to come.
        while (start + 1 < m_input.size() && !(m_input[start] == 0x55 && m_input[start + 1] == 0xAA))
            ++start;
        m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(start));
        if (m_input.size() < 3)
            return;
        std::size_t frame_size = host_frame_size(m_input[2]);
        if (!frame_size) {
            // Dropping one byte breaks the false header, so the search goes on right behind it.
            m_input.erase(m_input.begin());
            continue;
        }
        // The length counts the payload and its two CRC bytes: a lone command byte has length 3
        // and makes a frame of 13 bytes. Until the length has arrived, the size of 10 keeps the
        // loop waiting.
        if (m_input[2] == 0xA6 && m_input.size() >= 10)
            frame_size = 10 + std::size_t(m_input[8] | m_input[9] << 8);
        if (m_input.size() < frame_size)
            return;
        const Bytes frame(m_input.begin(), m_input.begin() + std::ptrdiff_t(frame_size));
        m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(frame_size));
        {
            // The lock ends before handle(), which locks m_mutex again through switches(). Frames
            // are recorded here even when the instrument is silent.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
            if (frame[2] == 0xA7)
                m_host_acks.push_back(u32_at(frame, 4));
        }
        m_changed.notify_all();
        handle(frame);
    }
}

void SimulatedLinkInstrument::handle(const Bytes &frame)
{
    const Switches now = switches();
    if (now.silent)
        return;
    switch (frame[2]) {
    case 0xA1: {
        Bytes reply{0xAA, 0x55, 0xA2};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Ten bytes behind the three above make the reply 13 bytes long. The packet size goes
            // low byte first (128 as 80 00), and of the device type only the low three bytes are
            // sent.
            reply.insert(reply.end(), {m_session, 0x01, std::uint8_t(m_packet_size), std::uint8_t(m_packet_size >> 8),
                                       0x05, std::uint8_t(m_device_type), std::uint8_t(m_device_type >> 8),
                                       std::uint8_t(m_device_type >> 16), 0x00, 0x00});
        }
        pauseFor(now.answer_delay_ms);
        send(reply, true);
        break;
    }
    case 0xA4:
        if (now.close_reply)
            send({0xAA, 0x55, 0xA5, frame[3]});
        break;
    case 0xA6:
        handle_data(frame);
        break;
    case 0xA7:
        handle_host_acknowledgement(u32_at(frame, 4));
        break;
    default:
        break;
    }
}

// Checks one request fragment and either refuses it, ignores it or adds it to m_request. The low
// 24 bits of the word are the fragment's index; bit 0x40000000 says that more follow.
void SimulatedLinkInstrument::handle_data(const Bytes &frame)
{
    const std::uint32_t word = u32_at(frame, 4);
    const std::size_t length = std::size_t(frame[8] | frame[9] << 8);
    const std::size_t payload = length >= 2 ? length - 2 : 0;
    const std::uint32_t index = word & 0xFFFFFF;
    std::uint8_t session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session = m_session;
    }
    // A length below 2 has no room for a CRC and passes as an empty payload; the test comes first
    // so that no CRC bytes are read from such a frame.
    const bool crc_ok = length < 2
        || crc_ccitt_false(frame.data() + 10, payload) == std::uint16_t(frame[10 + payload] | frame[11 + payload] << 8);
    // A really damaged frame is refused before the switches are looked at, so it uses up none of
    // their counts.
    if (!crc_ok) {
        send(acknowledgement(session, index | 0x80000000));
        return;
    }
    bool refuse = false;
    bool drop = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // -1 means that no countdown is running. With negative_acks at 2 the frame is refused at 2
        // and at 1; at 0 it passes and the count returns to -1, so the next frame is refused twice
        // again.
        if (m_negatives_left < 0)
            m_negatives_left = m_switches.negative_acks;
        if (m_negatives_left > 0) {
            --m_negatives_left;
            refuse = true;
        } else {
            m_negatives_left = -1;
            // Only a frame that is not refused can be dropped. The count goes down in m_switches
            // itself, so switches() shows what is left.
            drop = m_switches.drop_acks > 0;
            if (drop)
                --m_switches.drop_acks;
        }
    }
    if (refuse)
        send(acknowledgement(session, index | 0x80000000));
    // Neither kind reaches m_request, so the payload is not doubled when the host sends the frame
    // again.
    if (refuse || drop)
        return;
    // An accepted request frame abandons whatever is left of an earlier response.
    m_outgoing.clear();
    if (index == 0)
        m_request.clear();
    m_request.insert(m_request.end(), frame.begin() + 10, frame.begin() + 10 + std::ptrdiff_t(payload));
    // A fragment with more behind it is acknowledged at once with the next index; the last one's
    // acknowledgement is left to answer_request(), which may replace it with a refusal or merge it
    // with the response.
    if (word & 0x40000000)
        send(acknowledgement(session, (index + 1) & 0xFFFFFF));
    else
        answer_request(word);
}

void SimulatedLinkInstrument::answer_request(std::uint32_t last_word)
{
    if (m_request.empty())
        return;
    Request request{m_request[0], Bytes(m_request.begin() + 1, m_request.end())};
    const Switches now = switches();
    std::uint8_t session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the unplugging below, so a test still sees the request that caused it.
        m_requests.push_back(request);
        session = m_session;
    }
    m_changed.notify_all();
    // The default of -1 matches no command, as a command byte is 0 to 255.
    if (now.close_on_command == request.command) {
        closeMaster();
        return;
    }
    const Answer answer = answer_for(request.command, request.arguments);
    pauseFor(now.answer_delay_ms);
    if (answer.kind == Answer::refusal) {
        // A refusal takes the place of the acknowledgement; no response follows.
        send(acknowledgement(session, 0xFF000000 | answer.code), true);
        return;
    }
    Bytes first = acknowledgement(session, (last_word + 1) & 0xFFFFFF);
    if (answer.kind == Answer::acknowledgement) {
        send(first, true);
        return;
    }
    queue_response(request.command, answer, first);
}

// Sends the acknowledgement in first_write and starts the response, in one write with merge and in
// two without. The fragments behind the first are sent from handle_host_acknowledgement().
void SimulatedLinkInstrument::queue_response(std::uint8_t command, const Answer &answer, Bytes &first_write)
{
    const Switches now = switches();
    if (answer.kind == Answer::error_frame) {
        // An error frame is a data frame without payload. It does not enter m_outgoing, so it goes
        // out once and is not repeated on a negative acknowledgement.
        const Bytes error = data_frame(0xFF000000 | answer.code, Bytes(), false);
        if (now.merge) {
            first_write.insert(first_write.end(), error.begin(), error.end());
            send(first_write, true);
        } else {
            send(first_write, true);
            send(error);
        }
        return;
    }
    const Bytes message = with_command(answer.command >= 0 ? std::uint8_t(answer.command) : command, answer.bytes);
    std::size_t limit;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // 12 bytes are the frame's own: 10 of header and 2 of CRC. A packet size of 128 leaves
        // 116, so a message of 137 bytes goes as 116 and 21. The minimum of 1 keeps the
        // subtraction from wrapping and the cutting loop moving.
        limit = m_packet_size > 12 ? m_packet_size - 12u : 1u;
    }
    m_outgoing.clear();
    for (const Bytes &frame : fragments(message, limit, -1)) {
        m_outgoing.push_back({frame, now.bad_crc});
        // The copy is a queue entry of its own, sent once the host has acknowledged the first, and
        // with a correct CRC.
        if (m_outgoing.size() == 1 && now.duplicate_first)
            m_outgoing.push_back({frame, 0});
    }
    if (now.merge) {
        send_next_fragment(first_write);
    } else {
        send(first_write, true);
        send_next_fragment();
    }
}

void SimulatedLinkInstrument::send_next_fragment(Bytes prefix)
{
    if (m_outgoing.empty())
        return;
    Outgoing &next = m_outgoing.front();
    // The damage is done to a copy; the queued frame stays whole for the repeat. It also stays at
    // the front until the host acknowledges it.
    Bytes frame = next.frame;
    if (next.bad_crc_left > 0) {
        --next.bad_crc_left;
        frame[frame.size() - 1] ^= 0x5A;
    }
    prefix.insert(prefix.end(), frame.begin(), frame.end());
    // Only a write that starts with an acknowledgement counts as the start of an answer and gets
    // the noise in front.
    send(prefix, prefix.size() > frame.size());
}

// A top byte of 0x80 repeats the front fragment; any other word moves on to the next, without
// comparing the index. With bad_crc at 1 the host gets the damaged frame, refuses it and then gets
// the good one.
void SimulatedLinkInstrument::handle_host_acknowledgement(std::uint32_t word)
{
    if (m_outgoing.empty())
        return;
    if ((word >> 24) != 0x80)
        m_outgoing.pop_front();
    send_next_fragment();
}

Bytes SimulatedLinkInstrument::data_frame(std::uint32_t word, const Bytes &payload, bool bad_crc) const
{
    std::uint8_t session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session = m_session;
    }
    Bytes frame{0xAA, 0x55, 0xA6, session};
    put_u32(frame, word);
    // The length includes the two CRC bytes, while the CRC itself covers the payload alone.
    frame.push_back(std::uint8_t(payload.size() + 2));
    frame.push_back(std::uint8_t((payload.size() + 2) >> 8));
    frame.insert(frame.end(), payload.begin(), payload.end());
    std::uint16_t crc = crc_ccitt_false(payload.data(), payload.size());
    if (bad_crc)
        crc ^= 0x5A5A;
    frame.push_back(std::uint8_t(crc));
    frame.push_back(std::uint8_t(crc >> 8));
    return frame;
}

// Payload must be above 0, or the offset would not advance. A message of 300 bytes cut at 116
// gives pieces of 116, 116 and 68 with the words 0x40000000, 0x40000001 and 2.
std::vector<Bytes> SimulatedLinkInstrument::fragments(const Bytes &message, std::size_t payload, int bad_fragment) const
{
    std::vector<Bytes> frames;
    for (std::size_t offset = 0, index = 0; offset < message.size(); offset += payload, ++index) {
        const std::size_t n = std::min(payload, message.size() - offset);
        const bool more = offset + n < message.size();
        const Bytes part(message.begin() + std::ptrdiff_t(offset), message.begin() + std::ptrdiff_t(offset + n));
        frames.push_back(data_frame(std::uint32_t(index) | (more ? 0x40000000u : 0u), part, int(index) == bad_fragment));
    }
    return frames;
}

// An answer set by the test wins over the built-in ones; a command with neither is just
// acknowledged.
SimulatedLinkInstrument::Answer SimulatedLinkInstrument::answer_for(std::uint8_t command, const Bytes &arguments) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_answers.find(command);
        if (found != m_answers.end())
            return found->second;
    }
    Answer answer;
    answer.kind = Answer::data;
    switch (command) {
    case 33:
        answer.bytes = record_pattern(136, 33);
        answer.bytes[128] = 100;
        answer.bytes[129] = 0;
        break;
    case 34: answer.bytes = record_pattern(20, 34); break;
    case 35:
    case 36: answer.bytes = record_pattern(256, command); break;
    case 38: answer.bytes = record_pattern(280, 38); break;
    case 42: put_u32(answer.bytes, 10); break;
    case 43: put_u32(answer.bytes, 5); break;
    // The record count is read at argument offset 4 here and at offset 8 for command 45.
    case 44: answer.bytes = records(u32_at(arguments, 4)); break;
    case 45: answer.bytes = records(u32_at(arguments, 8)); break;
    case 179: answer.bytes = {1}; break;
    default: answer.kind = Answer::acknowledgement; break;
    }
    return answer;
}

// Hands all fragments to send() together and keeps none in m_outgoing, so they do not wait for
// acknowledgements and are not repeated.
void SimulatedLinkInstrument::push(std::uint8_t command, const Bytes &data, std::size_t payload, int bad_fragment)
{
    const Bytes message = with_command(command, data);
    Bytes all;
    for (const Bytes &frame : fragments(message, payload, bad_fragment))
        all.insert(all.end(), frame.begin(), frame.end());
    send(all);
}

void SimulatedLinkInstrument::write_raw(const Bytes &bytes)
{
    send(bytes);
}

void SimulatedLinkInstrument::send(const Bytes &bytes, bool before_answer)
{
    const Switches now = switches();
    // Held over the noise, the pieces and their pauses, so that a push() from the test's thread
    // cannot land inside an answer.
    std::lock_guard<std::mutex> writing(m_write_mutex);
    if (before_answer && !now.noise.empty()) {
        writeAll(now.noise.data(), now.noise.size());
        pauseFor(now.noise_pause_ms);
    }
    // With chunk at 5, a 13-byte reply goes as 5, 5 and 3 bytes, with a pause before the second
    // and third. A failed write gives up the rest.
    const std::size_t chunk = now.chunk ? now.chunk : bytes.size();
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
        if (offset)
            pauseFor(now.chunk_pause_ms);
        if (!writeAll(bytes.data() + offset, std::min(chunk, bytes.size() - offset)))
            return;
    }
}
