#pragma once
#include <cstdint>

struct SFileInfo;

// Reads of byte ranges of files on a worker thread. A caller queues a read into its own buffer,
// polls the slot's state once a frame and releases the slot when done; the buffer must stay
// valid and untouched until the release.

constexpr int32_t kAsyncSlotCount = 32;  // slot 0 is never handed out

constexpr int32_t kAsyncFree = 0;
constexpr int32_t kAsyncQueued = 1;
constexpr int32_t kAsyncReading = 2;
constexpr int32_t kAsyncDone = 3;
constexpr int32_t kAsyncFailed = -1;

// Starts the worker.
void initAsyncIO();
// Frees every slot (waiting for a read in progress) and stops the worker.
void killAsyncIO();
// True between initAsyncIO and killAsyncIO.
bool isAsyncIORunning();

// Queues a read of size bytes at offset in the file; the slot 1..31, or 0 when the range is not
// inside the file or every slot is in use.
int32_t submitAsyncRead(const SFileInfo* info, int64_t offset, int64_t size, void* buffer);
// The state of a slot; kAsyncFailed for a number outside 1..31.
int32_t getAsyncReadState(int32_t slot);
// Frees a slot, waiting first while the worker reads it; a read not started yet is dropped.
void releaseAsyncRead(int32_t slot);
// For a caller that would otherwise wait on a read: a read the worker has not started is done at
// once on the calling thread. True when the slot's read has ended (done or failed) by either thread.
bool finishAsyncReadHere(int32_t slot);
