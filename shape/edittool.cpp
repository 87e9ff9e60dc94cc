/*
 * Gives the editor toolkit a plain front end: warnings open a modal message box, while status
 * lines, progress and pick lists go to the debug output. The printf-style methods share one
 * formatter that sizes its buffer to the text. Progress is a small state kept in the toolkit
 * object, with updates allowed only between open and close. Callers reach the single toolkit
 * instance through a global pointer.
 */
#include "shape/edittool.h"

#include "platform/ui.h"
#include "support/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

CEditorTools gEditorToolsInstance;

std::string formatText(const char* const format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass. The extra byte holds the terminator; a failed measure leaves room for nothing
    // else.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return text.data();
}

}  // namespace

CEditorTools* gEditorTools = &gEditorToolsInstance;
SEdColorScheme gEdColors = {};

void CEditorTools::warning(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    plat::ui::messageBox("Warning", text, plat::ui::BoxKind::Warning, plat::ui::BoxButtons::Ok);
}

// Until the toolkit draws, status and progress go to the debug output.
void CEditorTools::status(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    debugPrintf("Status: %s\n", text.c_str());
}

void CEditorTools::openPercentageWindow(const char* const message, const int32_t options) {
    (void)options;
    mPercentageWindowOpen = true;
    mPercentageMessage = message;
    debugPrintf("%s: 0%%\n", message);
}

void CEditorTools::updatePercentageWindow(const double done, const double total, const char* const text) {
    (void)done;
    (void)total;
    (void)text;
    if (!mPercentageWindowOpen) {
        FATAL_ERROR("CEditorTools::updatePercentageWindow - no window open!");
    }
}

void CEditorTools::closePercentageWindow() {
    // Closing with no window open prints nothing, so a repeated close is harmless.
    if (mPercentageWindowOpen) {
        debugPrintf("%s: done\n", mPercentageMessage.c_str());
    }
    mPercentageWindowOpen = false;
}

void CStrList::add(const char* const text) {
    // Builds a std::string from the text, which therefore must not be null.
    mRows.emplace_back(text);
}

int32_t CPickList::pick(const char* const title, const int32_t selected, const int32_t flags) {
    (void)selected;
    (void)flags;
    debugPrintf("%s\n", title);
    for (const std::string& row : mRows) {
        debugPrintf("  %s\n", row.c_str());
    }
    return -1;
}

void CEditorTools::formatByteSize(const double value, char* const buffer, const size_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) {
        return;
    }
    if (value < 1.0) {
        std::snprintf(buffer, bufferSize, "0");
    } else if (value < 1024.0) {
        // The cast drops fractions, so 10.7 shows as "10b"; the larger units keep one decimal,
        // 1536 giving "1.5KB". Values below 1, negative ones included, were answered with "0"
        // above.
        std::snprintf(buffer, bufferSize, "%db", static_cast<int>(value));
    } else if (value < 1048576.0) {
        std::snprintf(buffer, bufferSize, "%.1lfKB", value / 1024.0);
    } else if (value < 1073741824.0) {
        std::snprintf(buffer, bufferSize, "%.1lfMB", value / 1024.0 / 1024.0);
    } else {
        std::snprintf(buffer, bufferSize, "%.1lfGB", value / 1024.0 / 1024.0 / 1024.0);
    }
}
