#pragma once

// The WR2040 on a pseudo-terminal pair. Request frames: 55 AA, type, u32 length L
// (big-endian, data bytes + 2), data, u16 checksum; 7 + L bytes in all. It answers the
// status query (A1), the calibrations (A5, 10 bytes 55 AA A5 00 ...) and the measurement
// (A6: 55 AA A6 00, u32 L, two bytes, the values as big-endian floats, a checksum). Any
// request frame of a type is answered alike, so both measurement frames in use (A6 with
// the payload 09, and A6 without payload) get the measurement. Any answer can be replaced.

#include "PtyInstrument.h"

#include <cstdint>
#include <map>
#include <vector>

class SimulatedWr2040 : public PtyInstrument
{
public:
    SimulatedWr2040();
    ~SimulatedWr2040() override;

    void setAnswer(std::uint8_t type, const std::string &answer);
    // A measurement reply carrying the values; length -1 gives L = 10 + 4 × count, the
    // smallest that announces every value.
    static std::string measurementReply(const std::vector<float> &values, std::int64_t length = -1,
                                        std::uint8_t status = 0);
    // A 10-byte reply: 55 AA, type, status, then 00 00 00 02 00 02.
    static std::string shortReply(std::uint8_t type, std::uint8_t status);
    // A status reply longer than 10 bytes: 55 AA A1 status, L = 4, two bytes, a checksum.
    static std::string statusReply(std::uint8_t status = 0);
    // 30 values 0.10, 0.11, ... for 400 to 690 nm.
    static std::vector<float> defaultValues();

protected:
    bool takeRequest(std::string &pending, std::string &answer) override;

private:
    // 55 AA, type, status, u32 length, two zero bytes, data, and the checksum of bytes 3 on.
    static std::string reply(std::uint8_t type, std::uint8_t status, std::uint32_t length, const std::string &data);

    std::map<std::uint8_t, std::string> m_answers;
};
