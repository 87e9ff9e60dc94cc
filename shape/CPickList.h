#pragma once
#include "shape/CStrList.h"

#include <cstdint>

// A list of rows the player picks from in a modal window. For now the rows are printed and nothing
// is picked.
class CPickList : public CStrList {
public:
    // The chosen row, or -1 for Escape or an empty list.
    int32_t pick(const char* title, int32_t selected, int32_t flags);
};
