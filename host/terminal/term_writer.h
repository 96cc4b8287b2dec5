#pragma once
#include "host/terminal/term_caps.h"

#include <string>
#include <string_view>

namespace host {

// Every escape sequence this host sends to a terminal is written here, in
// the terminal's own terms where its capabilities give them.

enum class CursorShape { Underline, Block };

// CSI `params` `final`.
void append_csi(std::string& out, std::string_view params, char final);

// The graphic rendition back to the terminal's defaults.
void append_reset(std::string& out);

// Home and erase the whole screen, in the rendition in force.
void append_erase(std::string& out);

// Clears the terminal to the PC's black, whatever the terminal's own
// colours, and leaves its rendition at the defaults.
void append_clear(std::string& out, const TermCaps& caps);

// The cursor to (col, row), 0-based, as the terminal's cup puts it.
void append_move_to(std::string& out, int col, int row, const TermCaps& caps);

// Appends the shortest sequence that moves the cursor from (from_col,
// from_row), -1 where unknown, to (col, row): a relative move, carriage
// return or line feed where that is shorter than the absolute one (all in
// ANSI's forms where cup is ANSI's, cup alone otherwise). The
// terminal's output is taken raw: a line feed keeps the column.
void append_move(std::string& out, int from_col, int from_row, int col, int row,
                 const TermCaps& caps);

void append_cursor_visible(std::string& out, bool visible);

// The cursor shape by terminfo's Ss, nothing where the terminal has none;
// `shape` absent gives the terminal's default (Se).
void append_cursor_shape(std::string& out, const TermCaps& caps, const CursorShape* shape);

// xterm's window-operations request for a text area of cols x rows, which
// most terminals that can change their size honour; the others ignore it.
void append_resize_request(std::string& out, int cols, int rows);

// CAN: ends an escape sequence that was cut short.
void append_cancel(std::string& out);

// Asked of a terminal whose graphics the terminal database cannot tell: the
// kitty graphics query, the text area and the cell in pixels (CSI 14 t,
// CSI 16 t), and last the primary device attributes, which every terminal
// answers, so that their answer ends the wait for all the others. A
// terminal that knows no APC strings prints the kitty query (urxvt): it is
// asked at the start of the line, which is then erased on the PC's black,
// the cursor and rendition saved and restored around it; the screen is
// cleared on that black just before or after the queries.
extern const char kPictureQueries[];
// The primary device attributes by themselves.
extern const char kDeviceAttributesQuery[];

// Asked where the terminal may have more colours than its description
// says, before the device attributes: a 24-bit SGR set and read back
// (DECRQSS), the RGB and colors capabilities from the terminal itself
// (XTGETTCAP), its name and version (XTVERSION) and its secondary device
// attributes; the rendition is reset after.
extern const char kColourQueries[];

// Deletes every kitty graphics image, which clearing the screen leaves.
std::string_view kitty_delete_all();

} // namespace host
