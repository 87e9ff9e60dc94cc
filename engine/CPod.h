#pragma once
#include "engine/CPodFile.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kMaxPods = 100;
constexpr int32_t kMaxPodOrderRules = 500;

// The state of a wildcard search over every archive; path receives each found entry's name.
struct SPodFindInfo : SFileInfo {
    char patternList[kMaxPathList] = {};
    int32_t podIndex = 0;
    int32_t entryIndex = 0;
    int32_t listIndex = 0;
    char pattern[kMaxPath + 4] = {};
};

// The set of mounted pod archives, asked before the disk: index 0 first, so a member of an
// earlier archive hides files of the same name in later archives and on disk.
class CPod {
public:
    CPod() = default;
    virtual ~CPod();
    CPod(const CPod&) = delete;
    CPod& operator=(const CPod&) = delete;

    // Mounts the default archives of the set when none is mounted.
    static void init(CPod* set);

    virtual void mountDefaultPodFiles();
    // Fills the record from the first archive holding its path; 1 when found.
    virtual int32_t find(SFileInfo* info);
    // Mounts an archive (relative to the program's folder) at the end of the order; an archive
    // mounted before from the same file is dismounted first. 0 with the reason in errorText.
    virtual int32_t mount(const char* name, char* errorText, size_t errorSize);
    // Dismounts every archive mounted from the file that name resolves to.
    virtual void dismount(const char* name);
    virtual int32_t isMounted(const char* name);
    // Mounts every archive again in place from its own path; a failure is fatal.
    virtual void remount();

    void dismountPod(int32_t index);
    void dismountAll();

    // Wildcard search over every archive's directory for each element of a path list; 1 with the
    // record filled, 0 at the end (the record's path is then empty).
    int32_t findFirst(SPodFindInfo* info, const char* patternList);
    int32_t findNext(SPodFindInfo* info);
    // Moves the search on to the next element of the list; 0 when there is none.
    int32_t nextPattern(SPodFindInfo* info);

    // The first archive holding directory\name, with the entry's index; null when absent.
    CPodFile* findPodFile(const char* directory, const char* name, int32_t* entryIndex);
    // The archive whose file name (no directory or extension) equals the name's; -1 when none.
    int32_t findPodIndex(const char* name);
    // Lists, once each and in look-up order, the members whose names end with the suffix in
    // capitals; each element holds elementSize characters. The number listed.
    int32_t listFilesBySuffix(const char* suffix, char* output, int32_t maximum, int32_t elementSize);
    // Drops archives whose required archives are missing, then orders by priority and by the
    // archives' dependency records.
    void sortMountOrder();

    int32_t count = 0;
    CPodFile* pods[kMaxPods] = {};
};

// The program's archive set; the program points it at its own set at start-up.
extern CPod* gPods;

// The archive look-up hook: finds a file in the archives of gPods.
int32_t podGetFileInfoHook(SFileInfo* info);
