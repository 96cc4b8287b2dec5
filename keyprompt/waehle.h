#pragma once
#include "pc/machine.h"

// The key prompt for batch files: waits for a key of the mask given on the
// command line and ends with its 1-based position in the mask, 0 after the
// help text, 255 after Ctrl-Break.
void waehle_main(pc::Machine& m);
