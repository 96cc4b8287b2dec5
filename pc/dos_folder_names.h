#pragma once
#include "pc/dos_names.h"

#include <memory>
#include <vector>

namespace pc {

// The names of the host folder open as `dir_fd` (which stays open) as
// dos_names_of_folder gives them, kept from one lookup to the next while
// the folder's stamp (host_stamp.h) says it has not changed: a path is
// looked up at every open, and a folder of a few hundred files would be
// read and its aliases made again each time. A change of the host's, or
// one of our own, shows in the folder's times. One store for the process,
// safe to use from any thread.
std::shared_ptr<const std::vector<DosName>> dos_folder_names(int dir_fd, int* error);

} // namespace pc
