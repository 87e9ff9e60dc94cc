#include "shape/CPickList.h"

#include "support/fatal.h"

#include <string>

int32_t CPickList::pick(const char* const title, const int32_t selected, const int32_t flags) {
    (void)selected;
    (void)flags;
    std::string text = std::string(title != nullptr ? title : "") + "\n";
    for (int32_t i = 0; i < count; ++i) {
        text += std::string("  ") + get(i) + "\n";
    }
    debugPrint(text.c_str());
    return -1;
}
