#pragma once

// Turning the instrument's data frames into messages. Both assemblers are pure: they
// take whole data frames (as DataParser delivers them) and never touch the port, so
// the session layer, the tests and the fuzz driver share them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

// The response to one request. Fragments must come in index order; a repeat of the
// previous fragment is acknowledged again but not kept; a fragment with a wrong CRC is
// asked for again at most three times.
class ResponseAssembler
{
public:
    static constexpr int crc_retries = 3;

    enum class Action {
        acknowledge,      // write the acknowledgement word and wait for the next fragment
        finish,           // write the acknowledgement word; the response is complete
        ask_again,        // write the negative acknowledgement word and wait for the repeat
        acknowledge_repeat, // write the acknowledgement word again; nothing was kept
        fail,             // end the exchange with code
    };
    struct Step
    {
        Action action;
        std::uint32_t word = 0;
        int code = 0;
        std::uint32_t device_error = 0;
    };

    // A response may carry at most max_data bytes behind its command byte.
    explicit ResponseAssembler(std::size_t max_data);

    Step take(const std::uint8_t *frame, std::size_t size);

    std::uint8_t command() const { return m_command; }
    std::vector<std::uint8_t> &data() { return m_data; }

private:
    std::size_t m_max_data;
    std::uint8_t m_command = 0;
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_expected = 0;
    int m_crc_failures = 0;
};

// The messages the instrument sends on its own. A fragment with a wrong CRC or a
// message beyond 256 data bytes drops the whole message.
class PushedAssembler
{
public:
    static constexpr std::size_t max_data = 256;

    // True when a message is complete: its command byte and data are handed over.
    bool take(const std::uint8_t *frame, std::size_t size, std::uint8_t &command, std::vector<std::uint8_t> &data);

private:
    std::uint8_t m_command = 0;
    std::vector<std::uint8_t> m_data;
    bool m_broken = false;
};

} // namespace orv
