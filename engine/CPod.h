#pragma once

struct SFileInfo;

// A set of mounted pod archives.
class CPod {
public:
    virtual ~CPod() = default;

    // Mounts the default archives when none is mounted.
    static void init(CPod* set);
    virtual void mountDefaultPodFiles();
    void dismountAll();
};

// The archive look-up hook: finds a file in the archives of gPods.
int podGetFileInfoHook(SFileInfo* info);
