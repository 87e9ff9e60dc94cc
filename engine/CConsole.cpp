#include "engine/CConsole.h"

namespace {
CConsole gConsoleInstance;
}

CConsole* gConsole = &gConsoleInstance;
