#pragma once

// Result codes of the instrument link, shared with QsApi's QsErrorCode.
namespace orv {
namespace code {

constexpr int success = 0;
constexpr int port_not_open = 3;
constexpr int no_session = 4;
constexpr int timeout = 7;
constexpr int device_error = 8;
constexpr int io_failed = 9;
constexpr int unexpected_frame = 10;
constexpr int wrong_command = 11;
constexpr int measurement_refused = 12;
constexpr int no_room = 15;
constexpr int argument_refused = 19;

} // namespace code
} // namespace orv
