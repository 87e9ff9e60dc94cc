#pragma once
#include <cstdint>

// ---- rails (the props module) ----
// While set every rail draws its path (a debug view the typed codes switch).
inline int32_t railShowFlag = 0;
inline void setRailShowFlag(const int32_t on) {
    railShowFlag = on != 0 ? 1 : 0;
}
// ---- end of rails ----
