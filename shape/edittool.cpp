#include "shape/edittool.h"

#include "platform/ui.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
CEditorTools gEditorToolsInstance;
}

CEditorTools* gEditorTools = &gEditorToolsInstance;
SEdColorScheme gEdColors = {};

void CEditorTools::warning(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    plat::ui::messageBox("Warning", text.data(), plat::ui::BoxKind::Warning, plat::ui::BoxButtons::Ok);
}
