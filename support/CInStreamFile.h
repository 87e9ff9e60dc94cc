#pragma once

// Empties the cache of open archive read handles.
void clearFileHandleCache();
