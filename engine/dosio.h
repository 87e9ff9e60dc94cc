#pragma once
#include <cstdint>

// The lowest file layer: look-up hooks, paths and file attributes.

struct SFileInfo;
using GetFileInfoHook = int (*)(SFileInfo* info);

void addGetFileInfoHook(GetFileInfoHook hook);
// The disk hook: answers from the loose files on disk.
int getDiskFileInfo(SFileInfo* info);

// Read-only when flag 8 is set, writable otherwise; 1 on success.
int setFileAttributes(const char* path, uint32_t flags);
