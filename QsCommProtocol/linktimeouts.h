#pragma once

// The time-outs of every layer that speaks to an instrument, in one place: each session,
// command object and serial driver takes the current set when it starts, so that one
// change (tests shorten them this way) reaches every layer alike. The values are what the
// instruments need.

#include <cstdint>

namespace orv {

// The session layer, in milliseconds.
struct SessionTimeouts
{
    std::int64_t connect_ms = 30000;         // the handshake of an open
    std::int64_t frame_inactivity_ms = 500;  // bytes further apart inside one frame drop it
    std::int64_t retry_pause_ms = 50;        // after a port failure that is not the device going
    // Without a receiving thread: after an exchange that failed, the instrument may still be
    // sending its acknowledgements and response (it gives up on an unacknowledged response
    // after about 0.5 s). The next request waits until no frame has come for this long,
    // counted from the failure or the last frame, dropping what comes ...
    std::int64_t late_frames_quiet_ms = 1000;
    // ... but never longer than this in all.
    std::int64_t late_frames_limit_ms = 3000;
};

namespace qs {

// Milliseconds each QsApi command waits for every acknowledgement and response frame.
struct CommandTimeouts
{
    std::int64_t device_info = 5000;
    std::int64_t instrument_status = 5000;
    std::int64_t measure = 10000;
    std::int64_t calibrate = 10000;
    std::int64_t get_white_board = 5000;
    std::int64_t set_white_board = 10000;
    std::int64_t count = 5000;                 // total standards, sample count
    std::int64_t upload_base = 5000;           // upload of standards: base + per record
    std::int64_t upload_per_record = 50;
    std::int64_t upload_samples = 5000;
    std::int64_t download = 10000;
    std::int64_t delete_record = 5000;
    std::int64_t delete_all = 30000;
    std::int64_t measurement_parameter = 5000;
};

} // namespace qs

// Meterlink's synchronous link (the WR5040), in milliseconds; its session starts from
// SessionTimeouts with the connect and inactivity limits replaced by these.
struct SynchronousTimeouts
{
    std::int64_t connect_ms = 30000;         // each candidate port's handshake
    std::int64_t command_ms = 10000;         // each frame a calibration or measurement awaits
    std::int64_t close_reply_ms = 10000;     // the answer to closing the session
    std::int64_t frame_inactivity_ms = 5000; // bytes further apart inside one frame drop it
};

// The waits of the line-protocol serial drivers (WR2040, CM2600D), in milliseconds.
struct SerialTimeouts
{
    int firstBytesMs = 12000;         // until the instrument starts to answer
    int calibrationSettleMs = 500;    // CM2600D: the rest of a calibration reply
    int measurementSettleMs = 1000;   // CM2600D: the rest of a measurement reply
    // After a request that did not end with its own whole reply, the next command first sends
    // a status query and drops everything the instrument sends until it has answered it:
    // the instrument answers in order, so a late reply to an earlier request comes before.
    // This is the longest that wait takes; past it the command fails unsent, and the next
    // one tries again.
    int resyncMs = 4000;
};

struct LinkTimeouts
{
    SessionTimeouts session;
    qs::CommandTimeouts commands;
    SynchronousTimeouts synchronous;
    SerialTimeouts serial;
    // The older instrument window's port: the four total time-outs an open sets.
    int com_port_ms = 2500;
};

// The current set; safe from any thread.
LinkTimeouts link_timeouts();
void set_link_timeouts(const LinkTimeouts &timeouts);

} // namespace orv
