#pragma once

// An instrument of the link protocol, simulated on a pseudo-terminal pair (PseudoTerminal).
//
// The instrument answers the connect request with a connect reply, acknowledges every
// data frame of a request, answers the commands it knows with their data (each
// response fragment waits for the host's acknowledgement) and records every frame the
// host sends. Its switches break the line in the ways a real one breaks.

#include "PseudoTerminal.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class SimulatedLinkInstrument : public PseudoTerminal
{
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Request
    {
        std::uint8_t command = 0;
        Bytes arguments;
    };

    // How one command is answered.
    struct Answer
    {
        enum Kind { data, acknowledgement, refusal, error_frame } kind = acknowledgement;
        Bytes bytes;                 // data: the response's data behind the command byte
        std::uint32_t code = 0;      // refusal or error frame: the instrument's error code
        int command = -1;            // data: another command byte in the response
    };

    struct Switches
    {
        std::size_t chunk = 0;            // write in pieces of this many bytes (0: whole)
        int chunk_pause_ms = 0;           // pause between pieces
        int answer_delay_ms = 0;          // pause before every answer
        bool merge = false;               // the last acknowledgement and the first response frame in one write
        int bad_crc = 0;                  // each response fragment goes out this many times with a wrong CRC first
        int negative_acks = 0;            // each request frame is refused this many times with A7 80.. first
        bool duplicate_first = false;     // the first response fragment is sent twice
        bool silent = false;              // answers nothing at all
        int drop_acks = 0;                // the next request frames go unanswered, this many
        Bytes noise;                      // bytes written before every answer
        int noise_pause_ms = 0;           // pause after the noise
        int close_on_command = -1;        // closes the master when this command arrives
        bool close_reply = false;         // answers the close-session frame with A5
    };

    SimulatedLinkInstrument();
    ~SimulatedLinkInstrument() override;

    // "COMn=<slave>|description|manufacturer", for TINTRIX_SERIAL_PORTS, described as the
    // instrument's adapter unless told otherwise.
    std::string catalogue_entry(const std::string &name,
                                const std::string &description = "STMicroelectronics Virtual COM Port",
                                const std::string &manufacturer = "STMicroelectronics") const;

    void set_switches(const Switches &switches);
    Switches switches() const;
    void set_connect_reply(std::uint8_t session_id, std::uint16_t packet_size, std::uint32_t device_type);
    void set_answer(std::uint8_t command, const Answer &answer);
    void set_data(std::uint8_t command, const Bytes &bytes);

    // Sends a message on its own, in fragments of at most payload bytes; bad_fragment
    // gets a wrong CRC (-1: none).
    void push(std::uint8_t command, const Bytes &data, std::size_t payload, int bad_fragment = -1);
    // Writes raw bytes to the host.
    void write_raw(const Bytes &bytes);

    std::vector<Request> requests() const;
    std::vector<Bytes> frames() const;                 // every frame the host sent, whole
    std::vector<std::uint32_t> host_acknowledgements() const;
    std::size_t frame_count() const;
    bool wait_for_frames(std::size_t count, int timeout_ms) const;

    static Bytes record_pattern(std::size_t size, std::uint8_t seed);

private:
    struct Outgoing
    {
        Bytes frame;
        int bad_crc_left = 0;
    };

    void received(const std::uint8_t *bytes, std::size_t size) override;
    void handle(const Bytes &frame);
    void handle_data(const Bytes &frame);
    void handle_host_acknowledgement(std::uint32_t word);
    void answer_request(std::uint32_t last_word);
    void queue_response(std::uint8_t command, const Answer &answer, Bytes &first_write);
    void send_next_fragment(Bytes prefix = Bytes());
    void send(const Bytes &bytes, bool before_answer = false);
    Answer answer_for(std::uint8_t command, const Bytes &arguments) const;
    Bytes data_frame(std::uint32_t word, const Bytes &payload, bool bad_crc) const;
    // A message cut into data frames of at most payload bytes; bad_fragment (-1: none)
    // gets a wrong CRC.
    std::vector<Bytes> fragments(const Bytes &message, std::size_t payload, int bad_fragment) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Switches m_switches;
    std::uint8_t m_session = 7;
    std::uint16_t m_packet_size = 128;
    std::uint32_t m_device_type = 2;
    std::map<std::uint8_t, Answer> m_answers;
    std::vector<Request> m_requests;
    std::vector<Bytes> m_frames;
    std::vector<std::uint32_t> m_host_acks;
    std::mutex m_write_mutex;

    // Owned by the instrument's thread.
    Bytes m_input;
    Bytes m_request;
    int m_negatives_left = -1;
    std::deque<Outgoing> m_outgoing;
};
