#pragma once

namespace pc {
class Machine;
}

// The batch interpreter as a program: `STAPEL DATEI[.BAT] [PARAMETER...]`
// runs the batch file and ends with its ERRORLEVEL (1 when the batch file
// could not go on, 255 after Ctrl-Break); without a file name it writes its
// usage text and ends with 0.
void stapel_main(pc::Machine& m);
