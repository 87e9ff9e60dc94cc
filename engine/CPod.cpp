#include "engine/CPod.h"

void CPod::init(CPod* const set) {
    (void)set;
}

void CPod::mountDefaultPodFiles() {
}

void CPod::dismountAll() {
}

int podGetFileInfoHook(SFileInfo* const info) {
    (void)info;
    return 0;
}
