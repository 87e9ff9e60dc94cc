// The mounted pod archives: mounting, their order and wildcard search.
#include "engine/CPod.h"

#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/stringops.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

namespace {

// The file name of a path without its directory and extension.
std::string baseName(const char* const path) {
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\' || *c == ':') {
            start = c + 1;
        }
    }
    // Searched from the file name on, so a dot in a directory does not count:
    // "data/v1.2/extra.pod" gives "extra".
    const char* const dot = std::strrchr(start, '.');
    return dot != nullptr ? std::string(start, dot) : std::string(start);
}

// Callers that want no message may pass a null buffer or a size of zero.
void reportError(char* const errorText, const size_t errorSize, const char* const key) {
    if (errorText != nullptr && errorSize > 0) {
        std::snprintf(errorText, errorSize, "%s", translateMessage(key));
    }
}

// What a rule of the mount order says: first must come before second.
struct SPodOrderRule {
    // Pointers rather than indices, because sortMountOrder moves the archives while it applies the
    // rules.
    const CPodFile* first = nullptr;
    const CPodFile* second = nullptr;
};

}  // namespace

CPod::~CPod() {
    dismountAll();
}

void CPod::init(CPod* const set) {
    if (set == nullptr) {
        FATAL_ERROR("CPod::init - No .POD to init!");
    }
    // A set that already holds archives is left as it is.
    if (set->count == 0) {
        set->mountDefaultPodFiles();
    }
}

void CPod::mountDefaultPodFiles() {
}

// Asks the archives in mount order and stops at the first hit, so an earlier archive hides the
// same file in a later one.
int32_t CPod::find(SFileInfo* const info) {
    for (int32_t i = 0; i < count; ++i) {
        if (pods[i]->find(info) != 0) {
            return 1;
        }
    }
    return 0;
}

// Adds an archive at the end of the order; the set owns it from then on. Mounting one that is
// already there replaces it, and so moves it to the end.
int32_t CPod::mount(const char* const name, char* const errorText, const size_t errorSize) {
    CPodFile* const pod = new (std::nothrow) CPodFile;
    if (pod == nullptr) {
        reportError(errorText, errorSize, "Out of memory");
        return 0;
    }
    if (pod->mount(name, errorText, errorSize) == 0) {
        delete pod;
        return 0;
    }
    // The old copy goes after the new one has opened, so a failed mount leaves it in place. It
    // goes before the limit is checked, so a full set can still take the replacement.
    dismount(name);
    if (count >= kMaxPods) {
        delete pod;
        reportError(errorText, errorSize, "Too many PODs already mounted");
        return 0;
    }
    pods[count++] = pod;
    return 1;
}

void CPod::dismount(const char* const name) {
    SFileInfo file;
    combinePath(file.path, nullptr, name);
    // The name is resolved to a file on disk first, so an archive whose file is gone is not
    // dismounted by name.
    if (getDiskFileInfo(&file) == 0) {
        return;
    }
    // Runs backwards because dismountPod moves the later archives down by one.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (::strcasecmp(pods[i]->path, file.containerPath) == 0) {
            dismountPod(i);
        }
    }
}

// Compares resolved paths without regard to case, as dismount does, and answers 0 when the file is
// no longer on disk.
int32_t CPod::isMounted(const char* const name) {
    SFileInfo file;
    combinePath(file.path, nullptr, name);
    if (getDiskFileInfo(&file) == 0) {
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (::strcasecmp(pods[i]->path, file.containerPath) == 0) {
            return 1;
        }
    }
    return 0;
}

// Opens each archive again in its own slot, so the order stays the same. A failure is fatal,
// whether the file is missing or does not mount.
void CPod::remount() {
    for (int32_t i = 0; i < count; ++i) {
        // The mount empties the record, path included: keep the path apart.
        char path[kMaxHostPath];
        std::memcpy(path, pods[i]->path, sizeof(path));
        SFileInfo archive;
        char error[512] = {};
        if (getHostFileInfo(path, &archive) == 0) {
            std::snprintf(error, sizeof(error), "%s", translateMessage("File not found"));
        } else if (pods[i]->mountFileInfo(archive, error, sizeof(error)) != 0) {
            continue;
        }
        FATAL_ERROR("Can't re-mount %s: %s", path, error);
    }
}

void CPod::dismountPod(const int32_t index) {
    if (index < 0 || index >= count) {
        FATAL_ERROR("CPod::dismountPod - invalid index");
    }
    delete pods[index];
    // Closes the gap: with four archives and index 1, those at 2 and 3 move to 1 and 2, and slot 3
    // becomes null.
    std::copy(pods + index + 1, pods + count, pods + index);
    pods[--count] = nullptr;
}

void CPod::dismountAll() {
    while (count > 0) {
        dismountPod(count - 1);
    }
}

int32_t CPod::findFirst(SPodFindInfo* const info, const char* const patternList) {
    std::snprintf(info->patternList, sizeof(info->patternList), "%s", patternList);
    // nextPattern counts up before it reads, so -1 makes it start at element 0.
    info->listIndex = -1;
    return nextPattern(info) != 0 ? findNext(info) : 0;
}

// Goes on from the position kept in info: patterns outermost, then archives, then entries. A name
// held by two archives or matched by two patterns is reported each time. Mounting or dismounting
// between calls shifts what podIndex refers to.
int32_t CPod::findNext(SPodFindInfo* const info) {
    for (;;) {
        for (; info->podIndex < count; ++info->podIndex, info->entryIndex = 0) {
            const CPodFile& pod = *pods[info->podIndex];
            while (info->entryIndex < pod.count) {
                // Moved on before the test, so the next call starts behind a hit.
                const int32_t index = info->entryIndex++;
                if (matchWildcard(info->pattern, pod.entries[index].name, 0) != 0) {
                    std::snprintf(info->path, sizeof(info->path), "%s", pod.entries[index].name);
                    pod.getEntryInfo(index, info);
                    return 1;
                }
            }
        }
        if (nextPattern(info) == 0) {
            return 0;
        }
    }
}

int32_t CPod::nextPattern(SPodFindInfo* const info) {
    ++info->listIndex;
    info->podIndex = 0;
    info->entryIndex = 0;
    if (getPathListElement(info->patternList, info->listIndex, info->pattern, sizeof(info->pattern)) == 0) {
        // An empty path marks the end of the search.
        info->path[0] = '\0';
        return 0;
    }
    return 1;
}

// Answers the first archive in mount order that holds the file. When none does, the result is null
// and entryIndex is left untouched.
CPodFile* CPod::findPodFile(const char* const directory, const char* const name, int32_t* const entryIndex) {
    char path[kMaxPath];
    combinePath(path, directory, name);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = pods[i]->findEntry(path);
        if (index >= 0) {
            if (entryIndex != nullptr) {
                *entryIndex = index;
            }
            return pods[i];
        }
    }
    return nullptr;
}

// Directory, extension and case do not count, so "extra" finds "mods/EXTRA.POD". The dependency
// names in sortMountOrder are resolved this way.
int32_t CPod::findPodIndex(const char* const name) {
    const std::string wanted = baseName(name);
    for (int32_t i = 0; i < count; ++i) {
        if (::strcasecmp(baseName(pods[i]->path).c_str(), wanted.c_str()) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t CPod::listFilesBySuffix(const char* const suffix, char* const output, const int32_t maximum,
                                const int32_t elementSize) {
    // Just the suffix is raised to upper case and the comparison is exact, so entry names match
    // only where they are in upper case: ".tga" finds "SKY.TGA".
    std::string upper = suffix;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](const char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    int32_t listed = 0;
    for (int32_t i = 0; i < count && listed < maximum; ++i) {
        const CPodFile& pod = *pods[i];
        for (int32_t e = 0; e < pod.count && listed < maximum; ++e) {
            const char* const name = pod.entries[e].name;
            const size_t length = std::strlen(name);
            if (length < upper.size() || std::strcmp(name + length - upper.size(), upper.c_str()) != 0) {
                continue;
            }
            // A name an earlier archive holds too is listed where a look-up finds it.
            bool hidden = false;
            for (int32_t j = 0; j < i && !hidden; ++j) {
                hidden = pods[j]->findEntry(name) >= 0;
            }
            if (hidden || elementSize <= 0) {
                continue;
            }
            // The output is a row of fixed-size elements: at an elementSize of 32 the third name
            // starts at byte 64 and is cut to 31 characters.
            char* const element = output + static_cast<ptrdiff_t>(listed) * elementSize;
            const size_t copied = std::min(length, static_cast<size_t>(elementSize) - 1);
            std::memcpy(element, name, copied);
            element[copied] = '\0';
            ++listed;
        }
    }
    return listed;
}

void CPod::sortMountOrder() {
    // Archives whose required archives are missing go, until a whole pass drops none.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int32_t i = 0; i < count && !dropped; ++i) {
            for (int32_t d = 0; d < pods[i]->dependencyCount; ++d) {
                SPodDependency record;
                CPodFile::getDependencyRecord(*pods[i], d, &record);
                if (record.required != 0 && findPodIndex(record.path) < 0) {
                    dismountPod(i);
                    // One removal can leave another archive without its requirement, and the
                    // indices have shifted, so the scan starts again from the first.
                    dropped = true;
                    break;
                }
            }
        }
    }

    // Smallest priority first; equal priorities keep their order.
    std::stable_sort(pods, pods + count, [](const CPodFile* a, const CPodFile* b) { return a->priority < b->priority; });

    SPodOrderRule rules[kMaxPodOrderRules];
    int32_t ruleCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t d = 0; d < pods[i]->dependencyCount; ++d) {
            SPodDependency record;
            CPodFile::getDependencyRecord(*pods[i], d, &record);
            const int32_t named = findPodIndex(record.path);
            // An order of 0 asks for presence at most, and an optional archive that is not mounted
            // cannot be ordered against.
            if (record.order == 0 || named < 0) {
                continue;
            }
            if (ruleCount >= kMaxPodOrderRules) {
                FATAL_ERROR("Too many POD dependency ordering rules");
            }
            // A negative order puts this archive before the one it names, a positive one after it.
            rules[ruleCount++] = record.order < 0 ? SPodOrderRule{pods[i], pods[named]} : SPodOrderRule{pods[named], pods[i]};
        }
    }

    // Fills the places from the front, each with the first remaining archive whose predecessors
    // are all placed, so priority order holds as far as the rules allow. Given A, B, C and a rule
    // that C precedes A, B is taken first, then C, then A.
    for (int32_t position = 0; position < count; ++position) {
        const auto placedBefore = [&](const CPodFile* pod) {
            for (int32_t i = 0; i < position; ++i) {
                if (pods[i] == pod) {
                    return true;
                }
            }
            return false;
        };
        int32_t chosen = -1;
        for (int32_t candidate = position; candidate < count && chosen < 0; ++candidate) {
            bool ready = true;
            for (int32_t r = 0; r < ruleCount && ready; ++r) {
                ready = rules[r].second != pods[candidate] || placedBefore(rules[r].first);
            }
            if (ready) {
                chosen = candidate;
            }
        }
        // Each remaining archive waits for one not yet placed, so no order can satisfy the rules.
        // An archive ordered against itself ends here too.
        if (chosen < 0) {
            FATAL_ERROR("Circular POD mount order dependency detected.");
        }
        // Rotating instead of swapping keeps the archives that were passed over in their relative
        // order.
        std::rotate(pods + position, pods + chosen, pods + chosen + 1);
    }
}

CPod* gPods = nullptr;

// Without a set of archives the answer is 0, the same as for a file not found.
int32_t podGetFileInfoHook(SFileInfo* const info) {
    return gPods != nullptr ? gPods->find(info) : 0;
}
