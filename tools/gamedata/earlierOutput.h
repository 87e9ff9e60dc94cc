#pragma once
#include <string>

// Files that earlier builds put into the game folder before the generator kept a manifest: the
// heads-up display's and menus' flat placeholder pictures and the copied credits. A file whose
// bytes are exactly one of these was made by the build, not by a user, so the generator may
// replace it.
bool isEarlierBuildOutput(const std::string& path, const std::string& bytes);
