// RemoveTree: a folder and everything in it, each entry tried once.
//
// Links are removed, never followed. What cannot be removed is left: on
// Windows a file that some handle holds open stays until that handle closes,
// and a removal that went round again for it would never end.
#pragma once

#include <string>

namespace zu {

void RemoveTree(const std::string& path);

}  // namespace zu
