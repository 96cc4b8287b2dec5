#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace vsf {

// An asciicast (asciinema's recording format). Versions 2 and 3: a header
// line, then one event a line. Version 2 gives each event's time in seconds
// from the start, version 3 the time since the event before; version 3 may
// have comment lines ("#") and blank lines. Version 1: one JSON object,
// usually over many lines, whose "stdout" lists [delay, "text"] with each
// delay since the event before.
struct CastHeader {
    int version = 0;
    int cols = 0, rows = 0;
    std::optional<double> idle_time_limit; // seconds
};

struct CastHandler {
    std::function<void(const CastHeader&)> header;
    // Output ("o") at `t_us` from the start, UTF-8.
    std::function<void(uint64_t t_us, std::string_view data)> output;
    // A resize ("r", "COLSxROWS").
    std::function<void(uint64_t t_us, int cols, int rows)> resize;
};

struct CastError {
    long line; // 1 = the header; for version 1 the line the fault is on
    std::string message;
};

// Lines longer than this are refused: no asciicast writer makes them, and a
// file without line ends must not be read whole into memory.
constexpr size_t kCastLineMax = 4 << 20;
// A version 1 cast is read whole; one larger than this is refused.
constexpr size_t kCastV1Max = 64 << 20;

// Reads the cast, calling the handler for what it finds; stops at the first
// fault. Input ("i"), markers ("m") and events of other kinds are passed
// over, as a player passes them.
std::optional<CastError> read_cast(std::istream& in, const CastHandler& h);

} // namespace vsf
