#pragma once

namespace pc {
class Machine;
}

// The slideshow program: `diaschau SHOWFILE`.
void diaschau_main(pc::Machine& m);
