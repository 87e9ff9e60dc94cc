// File listings for the toolkit's file dialogs: rows with name, extension, size, date and archive,
// plain names and paths, from the mounted archives and the disk.
#include "shape/fileLists.h"

#include "engine/CPod.h"
#include "platform/fs.h"
#include "shape/CStrList.h"
#include "support/CFileFinder.h"
#include "support/dosio.h"
#include "support/stringops.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>

namespace {

// realName returns a reference, so its answer for a row out of range has to outlive the call.
const std::string kNoName;

char upperAscii(const char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// folder\name, or the name alone for an empty folder; false when it does not fit size bytes.
bool joinFolder(std::string& out, const char* const folder, const char* const name, const size_t size) {
    out = folder != nullptr && folder[0] != '\0' ? std::string(folder) + "\\" + name : std::string(name);
    // size counts the terminator, so a text of exactly size characters is refused.
    return out.size() < size;
}

// The part after the last separator.
const char* baseName(const char* const path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            base = p + 1;
        }
    }
    // A path ending in a separator gives an empty string, which listFilesWithInfo and
    // listFileNames skip.
    return base;
}

void splitExtension(const std::string& name, std::string& stem, std::string& extension) {
    // Only the last dot separates: "a.tar.gz" gives "a.tar" and "gz", and ".cfg" an empty stem.
    // "a" and "a." split alike, so the two parts cannot always rebuild the name.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        stem = name;
        extension.clear();
        return;
    }
    stem = name.substr(0, dot);
    extension = name.substr(dot + 1);
}

bool isSymbolicLinkFolder(const std::string& windowsPath) {
    std::string host;
    if (!plat::fs::toHostPath(windowsPath, host)) {
        return true;  // cannot be reached: treat as not to be entered
    }
    struct ::stat st{};
    // lstat looks at the link itself, where stat would follow it. A failed call counts as a link
    // too, so walk stays out of what it cannot examine and is not led round in circles by links.
    return ::lstat(host.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
}

void walk(CStrList& list, const char* const base, const std::string& relative, const char* const pattern,
          const int32_t depth) {
    std::string folder;
    // At the top level relative is empty and the join would leave a trailing separator, so base is
    // used alone. Deeper folders had their joined length checked as full before walk entered them.
    if (!joinFolder(folder, base, relative.c_str(), kMaxPath) || relative.empty()) {
        folder = base != nullptr ? base : "";
    }
    std::string search;
    // Searches for everything, not the pattern, because subfolders must be found whatever their
    // names; the pattern is applied to file names further down.
    if (!joinFolder(search, folder.c_str(), "*", kMaxPathList)) {
        return;
    }
    CFileFinder finder;
    for (int32_t found = finder.open(search.c_str()); found != 0; found = finder.next()) {
        const char* const name = finder.name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || !isListableName(name)) {
            continue;
        }
        const std::string entry = relative.empty() ? std::string(name) : relative + "\\" + name;
        std::string full;
        if (!joinFolder(full, base, entry.c_str(), kMaxPath)) {
            continue;  // a path the file layer could not take
        }
        if ((finder.attributes & plat::fs::kAttrFolder) != 0) {
            // The top folder has depth 0, so at most kMaxListDepth levels are read. The depth is
            // tested first, which spares the disk access for folders that would not be entered
            // anyway.
            if (depth + 1 < kMaxListDepth && !isSymbolicLinkFolder(full)) {
                walk(list, base, entry, pattern, depth + 1);
            }
        } else if (matchWildcard(pattern, name, 0) != 0) {
            // Rows hold the path relative to base, while the pattern sees only the bare name.
            list.add(entry.c_str());
        }
    }
}

void addPaths(CStrList& list, const char* const search) {
    char directory[kMaxPath] = {};
    // Checked before splitPath, whose directory buffer has kMaxPath bytes.
    if (std::strlen(search) >= kMaxPath) {
        return;
    }
    splitPath(search, nullptr, directory, nullptr, nullptr);
    CFileFinder finder;
    for (int32_t found = finder.open(search); found != 0; found = finder.next()) {
        if ((finder.attributes & plat::fs::kAttrFolder) != 0 || !isListableName(finder.name)) {
            continue;
        }
        // The finder gives bare names, so the directory part of the search is put back in front;
        // it has to end in its separator for this to form a path.
        const std::string built = std::string(directory) + finder.name;
        if (built.size() >= kMaxPath) {
            continue;
        }
        char full[kMaxPath] = {};
        // When no full path can be made, the path as built is listed instead; the length test
        // above ensures that it fits.
        if (getFullPath(full, built.c_str()) == 0) {
            std::snprintf(full, sizeof(full), "%s", built.c_str());
        }
        list.add(full);
    }
}

}  // namespace

void CFileRowList::insert(const int32_t index, const char* const text) {
    CPickList::insert(index, text);
    // Keeps mNames at one entry per row. The name comes from insertRow; a row added through the
    // plain operations finds mPendingName empty and gets an empty real name.
    mNames.insert(mNames.begin() + index, mPendingName);
    mPendingName.clear();
}

void CFileRowList::remove(const int32_t first, const int32_t last) {
    // The names go first because the base call lowers count. A bad range skips the erase and is
    // left for the base class to report.
    if (first >= 0 && first <= last && last < count) {
        mNames.erase(mNames.begin() + first, mNames.begin() + last + 1);
    }
    CPickList::remove(first, last);
}

void CFileRowList::swap(const int32_t i, const int32_t j) {
    CPickList::swap(i, j);
    std::swap(mNames[static_cast<size_t>(i)], mNames[static_cast<size_t>(j)]);
}

void CFileRowList::clear() {
    CPickList::clear();
    mNames.clear();
}

// Replaces the base sort, which would reorder the row pointers and leave mNames behind. Rows are
// ordered by their text, while addFileInfoLine searches by real name, so it needs a list still in
// that order.
void CFileRowList::sort(const int32_t first, const int32_t last) {
    if (first >= last || first < 0 || last >= count) {
        return;
    }
    const size_t n = static_cast<size_t>(last - first + 1);
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), first);
    // Sorts row numbers while the rows stay put, so get reads an unchanged list; rows with equal
    // text keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [this](const int32_t a, const int32_t b) { return compareNoCase(get(a), get(b)) < 0; });
    // Moves the rows into that order with swaps, which keep every per-row value in step.
    std::vector<int32_t> at(n);       // original row now at each place
    std::vector<int32_t> where(n);    // place of each original row
    std::iota(at.begin(), at.end(), 0);
    std::iota(where.begin(), where.end(), 0);
    // Places before this one are final, so the wanted row is here or further down. For rows c, a,
    // b the order is 1, 2, 0: swapping 0 with 1 gives a, c, b, swapping 1 with 2 gives a, b, c,
    // and the last place already fits.
    for (size_t place = 0; place < n; ++place) {
        const int32_t wanted = order[place] - first;
        const int32_t from = where[static_cast<size_t>(wanted)];
        if (static_cast<size_t>(from) == place) {
            continue;
        }
        swap(first + static_cast<int32_t>(place), first + from);
        // The row pushed out of this place now sits where the wanted one was; both tables must
        // record it, or later rounds would swap the wrong rows.
        const int32_t displaced = at[place];
        at[static_cast<size_t>(from)] = displaced;
        where[static_cast<size_t>(displaced)] = from;
        at[place] = wanted;
        where[static_cast<size_t>(wanted)] = static_cast<int32_t>(place);
    }
}

void CFileRowList::insertRow(const int32_t index, const char* const text, const std::string& name) {
    // insert has no parameter for the name, so it travels in this member, and insert takes it and
    // clears it.
    mPendingName = name;
    insert(index, text);
}

void CFileRowList::addRow(const char* const text, const std::string& name) {
    insertRow(count, text, name);
}

const std::string& CFileRowList::realName(const int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < mNames.size() ? mNames[static_cast<size_t>(row)] : kNoName;
}

std::string displayName(const std::string& name) {
    std::string shown = name;
    for (char& c : shown) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A tab inside a name would split the row into an extra field, so control characters
        // become "?": "a\tb" shows as "A?B". Bytes from 128 up pass unchanged.
        c = u < 32 || u == 127 ? '?' : upperAscii(c);
    }
    return shown;
}

bool isListableName(const char* const name) {
    // A backslash inside a disk name would later read as a folder separator, since paths are
    // joined with it.
    return name != nullptr && name[0] != '\0' && std::strchr(name, '\\') == nullptr;
}

std::string formatFileDate(const int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    char text[32] = {};
    // A time that cannot be converted gives an empty field rather than stopping the listing.
    if (localtime_r(&t, &local) == nullptr || std::strftime(text, sizeof(text), "%m/%d/%y %I:%M:%S %p", &local) == 0) {
        text[0] = '\0';
    }
    return text;
}

void addFileInfoLine(CFileRowList& list, const char* const name, const char* const archivePath, const int64_t size,
                     const int64_t time) {
    // The list stays sorted by real full name, so the search compares with those, not with the
    // display rows.
    int32_t lo = 0;
    int32_t hi = list.count - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t order = compareNoCase(name, list.realName(mid).c_str());
        // A name already listed, ignoring case, keeps its first row and the new file is dropped.
        if (order == 0) {
            return;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    std::string stem;
    std::string extension;
    splitExtension(name, stem, extension);
    const std::string archive = archivePath != nullptr ? baseName(archivePath) : "";
    // Enough for the longest 64-bit value: 19 digits, a sign and the terminator.
    char sizeText[24];
    std::snprintf(sizeText, sizeof(sizeText), "%" PRId64, size);
    const std::string row = displayName(stem) + "\t" + displayName(extension) + "\t" + sizeText + "\t" +
                            formatFileDate(time) + "\t" + displayName(archive);
    // The search ended with lo at the place that keeps the order. The untouched name is stored
    // beside the row, whose own text is upper-cased and split.
    list.insertRow(lo, row.c_str(), name);
}

void listFilesWithInfo(CFileRowList& list, const char* const folder, const char* const pattern) {
    std::string search;
    if (!joinFolder(search, folder, pattern, kMaxPathList)) {
        return;
    }
    // Archives come before the disk, so for a name found in both the row describes the archived
    // file. With no archive system the disk alone is listed.
    if (gPods != nullptr) {
        SPodFindInfo info;
        for (int32_t found = gPods->findFirst(&info, search.c_str()); found != 0; found = gPods->findNext(&info)) {
            const char* const name = baseName(info.path);
            if (name[0] != '\0') {
                addFileInfoLine(list, name, info.containerPath, info.size, info.time);
            }
        }
    }
    CFileFinder finder;
    for (int32_t found = finder.open(search.c_str()); found != 0; found = finder.next()) {
        if (isListableName(finder.name) && std::strcmp(finder.name, ".") != 0 && std::strcmp(finder.name, "..") != 0) {
            addFileInfoLine(list, finder.name, nullptr, finder.size, finder.time);
        }
    }
}

void listFileNames(CStrList& list, const char* const folder, const char* const pattern) {
    std::string search;
    if (!joinFolder(search, folder, pattern, kMaxPathList)) {
        return;
    }
    if (gPods != nullptr) {
        SPodFindInfo info;
        for (int32_t found = gPods->findFirst(&info, search.c_str()); found != 0; found = gPods->findNext(&info)) {
            const char* const name = baseName(info.path);
            // Compared with the whole list, so the same name in two archive folders, or one
            // present before the call, appears once.
            if (name[0] != '\0' && list.find(name) < 0) {
                list.add(name);
            }
        }
    }
    // Disk names are compared only with rows up to here, so two disk files whose names differ just
    // in letter case are both listed.
    const int32_t before = list.count;
    CFileFinder finder;
    for (int32_t found = finder.open(search.c_str()); found != 0; found = finder.next()) {
        const char* const name = finder.name;
        if (!isListableName(name) || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        bool listed = false;
        for (int32_t i = 0; i < before && !listed; ++i) {
            listed = compareNoCase(name, list.get(i)) == 0;
        }
        if (!listed) {
            list.add(name);
        }
    }
}

void listFilesRecursive(CStrList& list, const char* const base, const char* const pattern) {
    walk(list, base, std::string(), pattern != nullptr ? pattern : "*", 0);
}

void listFilePaths(CStrList& list, const char* const folder, const char* const pattern) {
    std::string search;
    // A search path too long for the file layer adds nothing.
    if (joinFolder(search, folder, pattern, kMaxPath)) {
        addPaths(list, search.c_str());
    }
}

void listFilePaths(CStrList& list, const char* const pathWithPattern) {
    if (pathWithPattern != nullptr) {
        addPaths(list, pathWithPattern);
    }
}

bool isValidSaveName(const char* const name) {
    // Only the exact names "." and ".." are refused; a name that merely starts with dots passes.
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Without separators and the colon the name stays a single component and cannot point to
        // another folder or drive.
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}
