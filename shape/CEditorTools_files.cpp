// The toolkit's file dialogs: the file chooser, the folder browser and the checks before saving.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "platform/fs.h"
#include "shape/CInputString.h"
#include "shape/CPickList.h"
#include "shape/fileLists.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/stringops.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// These are character codes, compared with what readTypedKey() delivers in promptSaveName(), not
// numbers of keys on the keyboard.
constexpr int32_t kCharBackspace = 8;
constexpr int32_t kCharEnter = 13;
constexpr int32_t kCharEscape = 27;
constexpr int32_t kSaveFieldSize = 32;
constexpr int32_t kSaveKeyMask = 511;
constexpr int32_t kTypedPathSize = 260;

// Copies a text that fits; false (nothing written) when it does not.
bool copyFitting(char* const buffer, const int32_t size, const std::string& text) {
    // The length test leaves room for the terminating zero, which the copy below takes along: a
    // size of 4 holds "abc" but refuses "abcd". Zero and negative sizes are turned away first, so
    // the cast to size_t cannot make a huge limit out of a negative one.
    if (buffer == nullptr || size <= 0 || text.size() >= static_cast<size_t>(size)) {
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Characters a file name may be typed or pasted with.
bool isSaveNameChar(const int32_t c) {
    // Space, control codes and negative values fail the first comparison. The dot passes, so a
    // user can type an extension, and promptSaveName() then adds none.
    return c > ' ' && c != '\\' && c != ':' && c != '/';
}

// A folder that already ends in a slash gets no second one: "/" and "art" give "/art", "/home" and
// "art" give "/home/art". An empty folder leaves the name as it is.
std::string joinHost(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isFolder(const std::string& hostPath) {
    const plat::fs::FileStatus status = plat::fs::stat(hostPath);
    return status.exists && status.isDirectory;
}

// A typed or given folder as an absolute host path, taken relative to the browsed folder; empty
// when it names no folder.
std::string resolveFolder(const std::string& current, const std::string& typed) {
    // Backslashes are turned first, so that the test for a leading slash below also recognises a
    // path typed as "\art". Without that it would be joined to the browsed folder as if it were
    // relative.
    std::string windows = typed;
    std::replace(windows.begin(), windows.end(), '\\', '/');
    if (windows.empty()) {
        return std::string();
    }
    if (windows[0] != '/') {
        windows = joinHost(current, windows);
    }
    std::string host;
    if (!plat::fs::toHostPath(windows, host)) {
        return std::string();
    }
    host = plat::fs::absolute(host);
    // The empty string is the failure value for an empty input, a path that cannot be converted
    // and a path that is no folder, so callers test the result with empty() before they use it.
    return isFolder(host) ? host : std::string();
}

// The terminating zero is handled as one more separator, which is how the last element gets
// stored. Spaces around an element are cut and blank elements dropped: "*.tif; *.raw,," gives
// "*.tif" and "*.raw". The pointer must not be null; browseForFile() puts in "*.*" for a null or
// empty list.
void splitPatternList(const char* const patterns, std::vector<std::string>& out) {
    std::string element;
    for (const char* p = patterns;; ++p) {
        if (*p == ';' || *p == ',' || *p == '\0') {
            const size_t first = element.find_first_not_of(' ');
            if (first != std::string::npos) {
                out.push_back(element.substr(first, element.find_last_not_of(' ') - first + 1));
            }
            element.clear();
            if (*p == '\0') {
                return;
            }
        } else {
            element += *p;
        }
    }
}

// The "%s is read-only" question: 1 when the bit was cleared, 0 for "Don't save", cancelling or a
// bit that could not be cleared.
int32_t askClearReadOnly(const char* const path, const uint32_t attributes) {
    CPickList list;
    list.add("Clear the read-only bit");
    list.add("Don't save");
    char title[kEdFormatSize];
    std::snprintf(title, sizeof(title), "%s is read-only", path);
    // The result of pick() is a row index, so 0 is the row added first. Both the second row and
    // the negative result of a cancelled list end here. Changing the order of the two add() calls
    // would reverse the meaning of the answer.
    if (list.pick(title, -1, 0) != 0) {
        return 0;
    }
    // The mask takes out the one bit and hands back the other attributes as they were found, so
    // the caller must pass the file's full current attributes.
    if (setFileAttributes(path, attributes & ~static_cast<uint32_t>(plat::fs::kAttrReadOnly)) != 1) {
        gEditorTools->error("Can't clear the read-only bit of %s", path);
        return 0;
    }
    return 1;
}

// folder\name for the file layer; false when it would not fit a name of the program.
bool joinSavePath(std::string& out, const char* const folder, const char* const name) {
    // The joined path is stored even when the result is false. Without a folder the name stands
    // alone, with no leading backslash that would point it at the root. The comparison is strict
    // because a path of kMaxPath characters would leave no room for its terminating zero.
    out = folder != nullptr && folder[0] != '\0' ? std::string(folder) + "\\" + name : std::string(name);
    return out.size() < kMaxPath;
}

}  // namespace

// Returns 1 with the chosen name, without its folder, in the buffer. An empty list, a cancelled
// one or a name that does not fit gives 0 and leaves the buffer as it was.
int32_t CEditorTools::chooseFile(const char* const title, const char* const folder, const char* const pattern,
                                 char* const name, const int32_t size, const int32_t flags) {
    CFileRowList list;
    listFilesWithInfo(list, folder, pattern);
    if (list.count == 0) {
        error("%s", translateMessage("No files found"));
        return 0;
    }
    // Sorting comes before the search for the start name, because the index found there is handed
    // to pick() and has to match the final order of the rows.
    list.sortAll();
    int32_t selected = -1;
    // Bit 0 of the flags says that the buffer already holds a name to start on. The search ignores
    // case and stops at the first match; without a match the selection stays -1.
    if ((flags & 1) != 0 && name != nullptr) {
        for (int32_t row = 0; row < list.count && selected < 0; ++row) {
            if (compareNoCase(list.realName(row).c_str(), name) == 0) {
                selected = row;
            }
        }
    }
    const int32_t chosen = list.pick(title, selected, 0);
    if (chosen < 0) {
        return 0;
    }
    if (!copyFitting(name, size, list.realName(chosen))) {
        error("The name %s is too long.", list.realName(chosen).c_str());
        return 0;
    }
    return 1;
}

// This form assumes a buffer of at least kEdPathSize characters; callers with a smaller one must
// use the form that takes a size.
int32_t CEditorTools::chooseFile(const char* const title, const char* const folder, const char* const pattern,
                                 char* const name, const int32_t flags) {
    return chooseFile(title, folder, pattern, name, kEdPathSize, flags);
}

// Each pass of the main loop builds a fresh list for the current folder and shows it. Choosing a
// file ends the loop with its full path in the buffer, while choosing a folder or typing a path
// changes the folder and goes round again. Cancelling the list returns 0.
int32_t CEditorTools::browseForFile(const char* const title, const char* const pattern, char* const path,
                                    const int32_t size, const int32_t flags) {
    const std::string start = plat::fs::currentDirectory();
    if (start.empty()) {
        error("%s", "Error getting current directory.");
        return 0;
    }
    // The browsed folder is kept as an absolute path; the process's current folder stays as it
    // is, so the reads other parts of the program make by relative path are not disturbed.
    std::string folder = plat::fs::absolute(start);
    std::string startName;
    if ((flags & 1) != 0 && path != nullptr && path[0] != '\0') {
        std::string given = path;
        std::replace(given.begin(), given.end(), '\\', '/');
        const size_t slash = given.rfind('/');
        // The slash stays with the folder part, so "/brick.tif" starts in "/" and not in an empty
        // folder, while "art\walls\brick.tif" splits into "art/walls/" and "brick.tif". A folder
        // part that cannot be resolved leaves the current folder in place, and the name is still
        // looked for there.
        const std::string startFolder = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
        startName = slash == std::string::npos ? given : given.substr(slash + 1);
        if (!startFolder.empty()) {
            const std::string resolved = resolveFolder(folder, startFolder);
            if (!resolved.empty()) {
                folder = resolved;
            }
        }
        // The last part of the given path may itself be a folder. For "art/walls", with "walls" a
        // folder, browsing starts inside it and no row is selected beforehand.
        const std::string inside = startName.empty() ? std::string() : resolveFolder(folder, startName);
        if (!inside.empty()) {
            folder = inside;
            startName.clear();
        }
    }
    std::vector<std::string> patterns;
    splitPatternList(pattern != nullptr && pattern[0] != '\0' ? pattern : "*.*", patterns);
    char typed[kTypedPathSize] = {};
    bool first = true;
    for (;;) {
        const std::string heading = std::string(title != nullptr ? title : "") + "\n" + folder;
        CFileRowList list;
        // A file can match several patterns, as "a.tif" does with "*.tif;*.*", and this set keeps
        // it from being listed twice. It is made anew for each folder shown.
        std::set<std::string> seen;
        plat::fs::DirScan scan;
        plat::fs::DirEntry entry;
        for (const std::string& element : patterns) {
            if (!scan.open(joinHost(folder, element))) {
                continue;
            }
            while (scan.next(entry)) {
                if ((entry.attributes & plat::fs::kAttrFolder) != 0 || !isListableName(entry.name.c_str()) ||
                    !seen.insert(entry.name).second) {
                    continue;
                }
                // The last dot divides the name: "wall.old.tif" shows as "wall.old" and "tif". The
                // columns go through displayName(), so the untouched name is stored beside the
                // row, and paths are later built from that one.
                const size_t dot = entry.name.rfind('.');
                const std::string stem = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
                const std::string extension = dot == std::string::npos ? std::string() : entry.name.substr(dot + 1);
                char sizeText[24];
                std::snprintf(sizeText, sizeof(sizeText), "%llu", static_cast<unsigned long long>(entry.size));
                const std::string row = displayName(stem) + "\t" + displayName(extension) + "\t" + sizeText + "\t" +
                                        formatFileDate(entry.modifiedTime);
                list.addRow(row.c_str(), entry.name);
            }
        }
        list.sortAll();
        // From here on the rows before this index are files. The folder rows are added behind them
        // and sorted on their own, so neither this limit nor the selection found below is shifted.
        const int32_t fileRows = list.count;
        int32_t selected = -1;
        if (first) {
            for (int32_t row = 0; row < fileRows && selected < 0 && !startName.empty(); ++row) {
                if (compareNoCase(list.realName(row).c_str(), startName.c_str()) == 0) {
                    selected = row;
                }
            }
            // The start name serves the first list shown. In folders entered later no row is
            // selected beforehand, even if one has the same name.
            startName.clear();
            first = false;
        }
        // The parent row is always there, so that a folder that cannot be read can still be left.
        if (folder != "/") {
            list.addRow("..\t\t(DIR)", "..");
        }
        // Folders are scanned with "*" and not with the caller's patterns, since a list such as
        // "*.tif" would hide them and leave no way down. The scan's own ".." is skipped because
        // the parent row has been added already.
        if (scan.open(joinHost(folder, "*"))) {
            while (scan.next(entry)) {
                if ((entry.attributes & plat::fs::kAttrFolder) == 0 || entry.name == "." || entry.name == ".." ||
                    !isListableName(entry.name.c_str())) {
                    continue;
                }
                const size_t dot = entry.name.rfind('.');
                const std::string stem = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
                const std::string extension = dot == std::string::npos ? std::string() : entry.name.substr(dot + 1);
                list.addRow((displayName(stem) + "\t" + displayName(extension) + "\t(DIR)").c_str(), entry.name);
            }
        }
        list.sort(fileRows, list.count - 1);
        // The row index alone tells what was chosen. With 3 files, the parent row and 2 folders,
        // rows 0 to 2 are files, 3 to 5 folders and 6 is this one. It is added after the sort so
        // that it stays last.
        const int32_t changePathRow = list.count;
        list.addRow("(Change Path)", std::string());

        const int32_t chosen = list.pick(heading.c_str(), selected, 0);
        if (chosen < 0) {
            return 0;
        }
        if (chosen < fileRows) {
            const std::string full = joinHost(folder, list.realName(chosen));
            if (copyFitting(path, size, full)) {
                return 1;
            }
            error("The path %s is too long.", full.c_str());
            // With nobody there to choose differently, going round again could repeat the same
            // failure without end, so the non-interactive mode leaves here and at the similar
            // tests below.
            if (edIsNonInteractive()) {
                return 0;
            }
            continue;
        }
        if (chosen < changePathRow) {
            const std::string next = list.realName(chosen) == ".."
                                         ? plat::fs::absolute(joinHost(folder, ".."))
                                         : plat::fs::absolute(joinHost(folder, list.realName(chosen)));
            // The folder is tested again because it may have gone since the scan. On failure the
            // browsed folder stays as it was and its list is built anew.
            if (isFolder(next)) {
                folder = next;
            } else {
                error("Can't change to %s", next.c_str());
            }
            if (edIsNonInteractive()) {
                return 0;
            }
            continue;
        }
        // The text is cleared once before the loop, so a path that could not be opened is still in
        // the box to be corrected. Cancelling the box goes back to the list of the same folder.
        typed[0] = '\0';
        while (editTextBox("Enter new path", typed, kTypedPathSize, 1, false) != 0) {
            const std::string resolved = resolveFolder(folder, typed);
            if (!resolved.empty()) {
                folder = resolved;
                break;
            }
            error("Can't change to %s", typed);
            if (edIsNonInteractive()) {
                return 0;
            }
        }
        if (edIsNonInteractive()) {
            return 0;
        }
    }
}

int32_t CEditorTools::browseForFile(const char* const title, const char* const pattern, char* const path,
                                    const int32_t flags) {
    return browseForFile(title, pattern, path, kEdPathSize, flags);
}

int32_t CEditorTools::checkWritable(const char* const folder, const char* const name) {
    std::string path;
    if (name == nullptr || !joinSavePath(path, folder, name)) {
        error("The path %s\\%s is too long.", folder != nullptr ? folder : "", name != nullptr ? name : "");
        return 0;
    }
    const int32_t attributes = findFileOnPath(folder, name);
    // A negative result means that no such file exists, so nothing stands in the way of saving.
    // The sign has to be tested before the cast: -1 as an unsigned value has every bit set and
    // would pass for a read-only file.
    if (attributes < 0 || (static_cast<uint32_t>(attributes) & plat::fs::kAttrReadOnly) == 0) {
        return 1;
    }
    return askClearReadOnly(path.c_str(), static_cast<uint32_t>(attributes));
}

int32_t CEditorTools::promptSaveName(const char* const title, const char* const folder, const char* const extension,
                                     char* const name, const int32_t size, const int32_t flags) {
    // On this early way out the buffer is left untouched, whereas a prompt that was shown and
    // cancelled empties it.
    if (name == nullptr || size <= 0 || edIsNonInteractive()) {
        return 0;
    }
    const char* const directory = folder != nullptr ? folder : "";
    const char* const defaultExtension = extension != nullptr ? extension : "";
    refreshEdFontMetrics();
    const int32_t F = gEdTextHeight;
    int32_t width = 30 * gEdCellWidth;
    if (title != nullptr) {
        width = std::max(width, gEdFont->getStringWidth(title) + 2 * gEdFont->getSpaceWidth());
    }
    // Two text lines are enough: the directory on the first, the label and the field on the
    // second.
    openCenteredWindow(width, 2 * F, title, 0);

    CInputString field;
    field.charFilter = isSaveNameChar;
    char startText[kSaveFieldSize + 1] = {};
    if ((flags & 1) != 0) {
        std::snprintf(startText, sizeof(startText), "%s", name);
    }
    field.setText(startText, kSaveFieldSize, 0);
    // Anchor at the start and caret at the end select the whole start name, so the first character
    // typed replaces it through deleteSelection().
    field.anchor = 0;
    field.caret = field.length;
    // The mask is shared with the rest of the program. The loop's exits all lead to the end of the
    // method, where the old value goes back; a return added in between would leave the changed
    // mask behind.
    const int32_t savedMask = keyCodeMask;
    keyCodeMask = kSaveKeyMask;

    char directoryLabel[kEdFormatSize];
    std::snprintf(directoryLabel, sizeof(directoryLabel), "%s%s", translateMessage("Directory: "), directory);
    const char* const nameLabel = translateMessage("Filename: ");
    int32_t result = -1;
    std::string accepted;
    while (result < 0) {
        if (CMini3D::begin2D() != 0) {
            paintWindow();
            CMini3D::setAlpha(1.0f);
            if (directory[0] != '\0') {
                CBitFont::setTrueColor(gEdColors.promptText & 0x00ffffff);
                gEdFont->drawString(directoryLabel, clipLeft, clipTop, kFontTrueColour, kFontNoShadow);
            }
            CBitFont::setTrueColor((accepted.empty() ? gEdColors.promptText : gEdColors.promptValue) & 0x00ffffff);
            const int32_t labelEnd =
                gEdFont->drawString(nameLabel, clipLeft, clipTop + F, kFontTrueColour, kFontNoShadow);
            field.draw(clipLeft + labelEnd, clipTop + F);
        }
        finishEdFrame(false);
        if (quitRequested != 0) {
            result = 0;
            break;
        }
        bool enter = false;
        while (result < 0 && !enter && hasTypedKey()) {
            const int32_t c = gKeySource->readTypedKey();
            if (c == kCharEscape) {
                result = 0;
            } else if (c == kCharEnter) {
                // Enter on an empty field is ignored. Otherwise it ends this inner loop at once,
                // so characters typed after it do not get into the name being checked.
                enter = field.length > 0;
            } else if (c == kCharBackspace) {
                field.backspace();
            } else if (field.accepts(c) && isSaveNameChar(c)) {
                field.deleteSelection();
                field.insertChar(static_cast<char>(c), true);
                field.collapseSelection();
            }
        }
        if (enter) {
            // The final name is checked, not only the keys: pasted text and the appended
            // extension pass through here too.
            std::string typed(field.text, static_cast<size_t>(field.length));
            // With the extension "lev" or ".lev", "level1" becomes "level1.lev". A name with a dot
            // anywhere in it, such as "level1.old", is kept as typed.
            if (typed.find('.') == std::string::npos) {
                if (defaultExtension[0] != '.') {
                    typed += '.';
                }
                typed += defaultExtension;
            }
            // The field shows the completed name if it has at most 31 characters. A longer one is
            // still checked below, while the field keeps the text that was typed.
            if (typed.size() < static_cast<size_t>(kSaveFieldSize)) {
                field.setText(typed.c_str(), kSaveFieldSize, 0);
                field.collapseSelection();
                field.caret = field.anchor = field.length;
            }
            // Keys typed ahead are dropped before a message or the read-only question opens, so
            // that they cannot answer it.
            flushKeyboard();
            std::string path;
            if (!isValidSaveName(typed.c_str())) {
                error("%s is not a valid file name.", typed.c_str());
            } else if (typed.size() >= static_cast<size_t>(size) || !joinSavePath(path, directory, typed.c_str())) {
                error("The name %s is too long.", typed.c_str());
            } else {
                const int32_t attributes = findFileOnPath(directory, typed.c_str());
                // If the read-only question is declined, the result stays -1 and the prompt goes
                // on with the name still in the field.
                if (attributes < 0 || (static_cast<uint32_t>(attributes) & plat::fs::kAttrReadOnly) == 0 ||
                    askClearReadOnly(path.c_str(), static_cast<uint32_t>(attributes)) == 1) {
                    accepted = typed;
                    result = 1;
                }
            }
            continue;
        }
        if (result < 0) {
            field.handleEditKeys();
        }
    }
    if (result == 1) {
        // The copy with its terminating zero fits, since a name gets accepted only after its
        // length was found to be below the buffer size.
        std::memcpy(name, accepted.c_str(), accepted.size() + 1);
    } else {
        name[0] = '\0';
    }
    restoreWindowBackground();
    syncCurrentPage();
    popWindow();
    if (result == 0) {
        flushKeyboard();
    }
    keyCodeMask = savedMask;
    return result;
}

int32_t CEditorTools::promptSaveName(const char* const title, const char* const folder, const char* const extension,
                                     char* const name, const int32_t flags) {
    return promptSaveName(title, folder, extension, name, kEdPathSize, flags);
}
