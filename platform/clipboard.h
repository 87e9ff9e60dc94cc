#pragma once
#include <string>

// The system clipboard's plain text (Windows-1252 on the program's side).
namespace plat::clipboard {

// False when the clipboard cannot be reached (no display) or holds no text.
bool getText(std::string& text);
// False when the clipboard cannot be reached.
bool setText(const char* text);
// Tests: while cut off, the clipboard cannot be reached.
void setCutOff(bool cutOff);

}  // namespace plat::clipboard
