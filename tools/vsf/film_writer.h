#pragma once
#include "tools/vsf/pc_screen.h"

#include <cstdint>
#include <vector>

namespace vsf {

// Appends the records that take the film's screen from `before` to `after`:
// for each run of changed cells a text record forward and one backward that
// puts back what was there, then the cursor's place and shape the same way.
// Played forward they give `after`, played backward from `after` they give
// `before` again.
//
// A run covers changed cells in screen order, rows following each other,
// and takes in up to kRunGap unchanged cells between two changes, which
// costs less than a record of its own. In a run's text the attribute escape
// switches colours, the repeat escape writes four or more equal cells and
// the characters 01h and 02h (the escapes' own bytes); a run longer than a
// record holds goes on in the next record.
void append_changes(std::vector<uint8_t>& film, const PcScreen& before, const PcScreen& after);
constexpr int kRunGap = 6;

// Appends the plain delays (played both ways) that wait `units` x 64 ms,
// more than one where a record's 16 bits do not hold them.
void append_delay(std::vector<uint8_t>& film, uint64_t units);

// Appends one record: its length word, the payload, the length again.
void append_record(std::vector<uint8_t>& film, const std::vector<uint8_t>& payload);

} // namespace vsf
