#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"

#include <cstdint>

namespace player {

// Walks a film's records forward and backward through a window of the file
// in memory, two halves of h bytes (one DOS memory block of 2h bytes), slid
// by one half whenever the next record would not lie wholly inside it.
struct FilmReader {
    int16_t handle = -1;
    uint16_t half = 8192; // h
    // The buffer's first byte is file byte block x h. 32 bits, so that films
    // of any size on the file system are walked to their end.
    int32_t block = 0;
    // Buffer offset of the current record's length word; -1 before the first
    // record, valid just past the last.
    int16_t position = -1;
    int16_t valid = 0; // buffer bytes from the start that hold file data
    pc::FarPtr buffer;
};

// Opens the film and reads its first 2h bytes. 0, or the file layer's error
// code of the failed open or read. Without memory for the buffer the error
// window ends the program.
uint16_t film_open(pc::Machine& m, FilmReader& r, uint16_t half, const CountedString& name);

// step +1 the next record, -1 the previous one, 0 the current one again.
// True with `record` pointing at the record's length word (valid until the
// next step); false at either end of the film and for any other step.
// A record that does not frame soundly ends the program through
// format_error_screen: nothing outside the buffer is read.
bool film_step(pc::Machine& m, FilmReader& r, int step, pc::FarPtr& record);

// The record at buffer offset p must lie within the valid bytes, its trailer
// equal its length and its fixed fields and text escapes complete; otherwise
// format_error_screen.
void check_trailer(pc::Machine& m, const FilmReader& r, int16_t p);

// The film editor's message box, any key, a cleared screen, exit code 1.
[[noreturn]] void format_error_screen(pc::Machine& m);

} // namespace player
