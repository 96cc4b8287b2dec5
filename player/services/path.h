#pragma once
#include "player/core/counted_string.h"

namespace player {

// DOS path names in counted strings. Every result is cut to the capacity of
// the string that receives it.

// Upper case, "/" to "\", blanks and control bytes removed, each name cut to
// 8 characters and each extension to 3; a second dot in a component goes,
// ".." stays.
void path_normalise(CountedString& path);

// Drive ("C:"), directory (up to and including the last "\"), name and
// extension (without its dot) of the normalised path; the path itself stays
// as it is.
void path_split(const CountedString& path, CountedString& drive, CountedString& dir,
                CountedString& name, CountedString& ext);

// drive + dir + name + "." + ext; the dot is written even when ext is empty.
void path_join(CountedString& result, const CountedString& drive, const CountedString& dir,
               const CountedString& name, const CountedString& ext);

} // namespace player
