// Asynchronous reads: ranges, concurrent reads, failures, the slot table and queued slots.
#include "wincore/wasyncio.h"

#include "support/dosio.h"
#include "tests/common/TestFolder.h"
#include "wincore/winsys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Byte i of a test file of the given seed.
char patternByte(const int64_t i, const int seed) {
    // The shifted term breaks the repeat that i * 7 alone has every 256 bytes, so data read from
    // 256 bytes too far on is noticed: with seed 0, byte 0 is 0 and byte 256 is (1792 + 1) & 0xFF
    // = 1.
    return static_cast<char>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
}

std::string pattern(const int64_t size, const int seed) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (int64_t i = 0; i < size; ++i) {
        bytes[static_cast<size_t>(i)] = patternByte(i, seed);
    }
    return bytes;
}

// The offset is where the described bytes begin in the host file, and the size counts from there.
// Neither is compared with the real file, which lets tests describe a file that is too short or
// missing. A path longer than the field is cut, not written past its end.
SFileInfo fileInfo(const std::string& hostPath, const int64_t size, const int64_t offset = 0) {
    SFileInfo info;
    std::snprintf(info.containerPath, sizeof(info.containerPath), "%s", hostPath.c_str());
    info.offset = offset;
    info.size = size;
    return info;
}

// Polls until the read has ended, well or badly, and leaves the slot taken, so the caller still
// has to release it. There is no time limit: a read that nothing completes hangs the test.
int32_t waitForResult(const int32_t slot) {
    int32_t state = getAsyncReadState(slot);
    while (state == kAsyncQueued || state == kAsyncReading) {
        sleepSeconds(0.001);
        state = getAsyncReadState(slot);
    }
    return state;
}

// The service starts and stops around each test, which is why tests can expect slot numbers
// counted from 1. Buffers local to a test body are gone before TearDown runs, so a test has to see
// its reads end before it returns.
class AsyncReadTest : public ::testing::Test {
protected:
    void SetUp() override { initAsyncIO(); }
    void TearDown() override { killAsyncIO(); }
    TestFolder mFolder;
};

TEST_F(AsyncReadTest, RangeMustLieInsideTheFile) {
    const SFileInfo info = fileInfo(mFolder.write("a.bin", pattern(1000, 1)), 1000);
    std::vector<char> buffer(1000);
    struct Case {
        int64_t offset;
        int64_t size;
        bool accepted;
    };
    // The edges of the range check: 900 + 100 ends exactly at 1000 and passes, 901 + 100 is one
    // byte too far, and an empty range at the very end is allowed. The INT64_MAX rows would
    // overflow a plain offset + size sum, so they must be refused without relying on it.
    const Case cases[] = {{900, 100, true},  {901, 100, false}, {0, 1000, true},         {0, 1001, false},
                          {-1, 10, false},   {10, -1, false},   {INT64_MAX, 2, false},   {1000, 0, true},
                          {2, INT64_MAX, false}};
    for (const Case& c : cases) {
        const int32_t slot = submitAsyncRead(&info, c.offset, c.size, buffer.data());
        // A bad range is refused by the submission itself with slot 0; it does not become a read
        // that fails later.
        EXPECT_EQ(slot != 0, c.accepted) << "offset " << c.offset << " size " << c.size;
        if (slot != 0) {
            EXPECT_EQ(waitForResult(slot), kAsyncDone);
            releaseAsyncRead(slot);
        }
    }
    EXPECT_EQ(submitAsyncRead(nullptr, 0, 1, buffer.data()), 0);
}

TEST_F(AsyncReadTest, ManyConcurrentReadsDeliverTheirBytes) {
    constexpr int kFiles = 4;
    constexpr int64_t kSize = 70000;
    std::vector<SFileInfo> infos;
    for (int f = 0; f < kFiles; ++f) {
        // The range of the third file lies inside a container, as an archive member does.
        const int64_t base = f == 2 ? 333 : 0;
        // The file holds base extra bytes in front, so byte 0 of the third file's range is byte
        // 333 of its pattern.
        const std::string path = mFolder.write("f" + std::to_string(f) + ".bin", pattern(base + kSize, f));
        infos.push_back(fileInfo(path, kSize, base));
    }
    struct Request {
        int file;
        int64_t offset;
        int64_t size;
        std::vector<char> buffer;
        int32_t slot;
    };
    std::vector<Request> requests;
    for (int i = 0; i < 200; ++i) {
        // Sizes run from 1 to 5000, and the modulus keeps every range inside the file. For i = 10
        // the size is 4771 and the offset 79190 % 65229 = 13961, so the read ends at 18732.
        const int64_t size = (i * 977) % 5000 + 1;
        const int64_t offset = (i * 7919) % (kSize - size);
        requests.push_back({i % kFiles, offset, size, std::vector<char>(static_cast<size_t>(size)), 0});
    }
    size_t next = 0;
    size_t finished = 0;
    // Points into requests, which must not grow or shrink from here on: a reallocation would leave
    // these pointers dangling.
    std::vector<Request*> pending;
    // There are more requests than slots, so each round fills the free slots and then collects
    // what has ended. Releasing collected reads is what lets the next round submit more.
    while (finished < requests.size()) {
        while (next < requests.size()) {
            Request& r = requests[next];
            r.slot = submitAsyncRead(&infos[static_cast<size_t>(r.file)], r.offset, r.size, r.buffer.data());
            if (r.slot == 0) {
                break;  // every slot busy: try again later
            }
            pending.push_back(&r);
            ++next;
        }
        // The index moves on only past a read still under way. Erasing a finished one brings the
        // next entry to the same index.
        for (size_t p = 0; p < pending.size();) {
            Request& r = *pending[p];
            const int32_t state = getAsyncReadState(r.slot);
            if (state == kAsyncQueued || state == kAsyncReading) {
                ++p;
                continue;
            }
            ASSERT_EQ(state, kAsyncDone) << "request at " << r.offset;
            const int64_t base = infos[static_cast<size_t>(r.file)].offset;
            for (int64_t i = 0; i < r.size; ++i) {
                // The expected byte counts from the start of the host file. For the third file,
                // range byte 0 is patternByte(333, 2) = (2331 + 26 + 1) & 0xFF = 54, so a read
                // that ignored the container offset would not match.
                ASSERT_EQ(r.buffer[static_cast<size_t>(i)], patternByte(base + r.offset + i, r.file))
                    << "file " << r.file << " byte " << r.offset + i;
            }
            releaseAsyncRead(r.slot);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(p));
            ++finished;
        }
        sleepSeconds(0.001);
    }
}

TEST_F(AsyncReadTest, ShortOrMissingFilesFail) {
    const std::string path = mFolder.write("short.bin", pattern(500, 3));
    const SFileInfo longer = fileInfo(path, 1000);
    const SFileInfo missing = fileInfo(mFolder.file("missing.bin"), 1000);
    std::vector<char> buffer(1000);
    // Accepted, because the range is checked against the stated size of 1000. The file's real 500
    // bytes only show when the read is carried out, and then the result is a failure, not a
    // partial success.
    const int32_t shortRead = submitAsyncRead(&longer, 0, 1000, buffer.data());
    const int32_t missingRead = submitAsyncRead(&missing, 0, 10, buffer.data());
    EXPECT_EQ(waitForResult(shortRead), kAsyncFailed);
    EXPECT_EQ(waitForResult(missingRead), kAsyncFailed);
    releaseAsyncRead(shortRead);
    releaseAsyncRead(missingRead);
    // A failed read holds its slot just as a done one does; only the release makes it free.
    EXPECT_EQ(getAsyncReadState(shortRead), kAsyncFree);
}

TEST_F(AsyncReadTest, SlotNumbersOutsideTheTableAreFailed) {
    // Usable slots are 1 to 31. Number 0 is what a refused submission returns, so asking about it
    // or releasing it has to be harmless, as for 32, the first number past the table.
    EXPECT_EQ(getAsyncReadState(0), kAsyncFailed);
    EXPECT_EQ(getAsyncReadState(32), kAsyncFailed);
    releaseAsyncRead(0);
    releaseAsyncRead(32);
}

// A pipe with no writer holds the worker in its open until the test writes to it.
TEST_F(AsyncReadTest, FullTableRefusesAndReleaseWaitsForTheReadInProgress) {
    const std::string fifo = mFolder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const SFileInfo blocking = fileInfo(fifo, 4);
    const SFileInfo plain = fileInfo(mFolder.write("p.bin", pattern(64, 5)), 64);
    char pipeBuffer[4] = {};
    // One buffer for each slot number, so that slot n reads into buffers[n]; entry 0 serves the
    // submission that is refused.
    std::vector<std::vector<char>> buffers(32, std::vector<char>(64));

    const int32_t first = submitAsyncRead(&blocking, 0, 4, pipeBuffer);
    ASSERT_EQ(first, 1);
    // The other reads may be submitted only once the worker is stuck in slot 1. Earlier, it could
    // start on one of them, and slot 7 might no longer be queued when it is dropped.
    while (getAsyncReadState(first) != kAsyncReading) {
        sleepSeconds(0.001);
    }
    for (int32_t slot = 2; slot < 32; ++slot) {
        EXPECT_EQ(submitAsyncRead(&plain, 0, 64, buffers[static_cast<size_t>(slot)].data()), slot);
    }
    EXPECT_EQ(submitAsyncRead(&plain, 0, 64, buffers[0].data()), 0) << "31 slots in use";
    releaseAsyncRead(7);  // queued and not started: dropped at once
    EXPECT_EQ(getAsyncReadState(7), kAsyncFree);
    // With the table otherwise full, 7 is the only number the new read can get.
    EXPECT_EQ(submitAsyncRead(&plain, 0, 64, buffers[7].data()), 7);

    // The writer has to be running before the release below, which blocks until the pipe delivers.
    // The delay makes it likely that the release is already waiting when the bytes arrive.
    std::thread writer([&] {
        sleepSeconds(0.1);
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "WXYZ", 4), 4);
        ::close(fd);
    });
    releaseAsyncRead(first);
    EXPECT_EQ(std::string(pipeBuffer, 4), "WXYZ") << "the release waited for the read to finish";
    EXPECT_EQ(getAsyncReadState(first), kAsyncFree);
    writer.join();
    for (int32_t slot = 2; slot < 32; ++slot) {
        EXPECT_EQ(waitForResult(slot), kAsyncDone);
        EXPECT_EQ(std::string(buffers[static_cast<size_t>(slot)].data(), 64), pattern(64, 5));
    }
}

// The worker opens a pipe only when it serves its slot; a writer that can open it without
// waiting sees which slot is being served.
std::vector<int> serveOrder(const std::vector<std::string>& fifos) {
    std::vector<int> order;
    // A served pipe must not be tried again: the worker may still have it open, and a second
    // successful open would count it twice.
    std::vector<bool> served(fifos.size(), false);
    while (order.size() < fifos.size()) {
        for (size_t i = 0; i < fifos.size(); ++i) {
            if (served[i]) {
                continue;
            }
            // A non-blocking open for writing fails while a pipe has no reader, so success means
            // the worker has reached this slot. It stays there until the bytes are written, which
            // keeps the recorded order true.
            const int fd = ::open(fifos[i].c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                continue;
            }
            served[i] = true;
            order.push_back(static_cast<int>(i));
            EXPECT_EQ(::write(fd, "data", 4), 4);
            ::close(fd);
        }
        sleepSeconds(0.001);
    }
    return order;
}

// The search for the next queued slot starts after the last one served and wraps round. After slot
// 4 that gives 5, 9 and then 2, where taking the lowest number first would give 2 before 5.
TEST_F(AsyncReadTest, ServesQueuedSlotsInTurnAfterTheLastServed) {
    const SFileInfo plain = fileInfo(mFolder.write("p.bin", pattern(16, 2)), 16);
    std::vector<std::string> fifos;
    // The names carry the slot each pipe will get, and their positions 0 to 3 are what serveOrder
    // returns.
    for (const char* name : {"f4", "f5", "f9", "f2"}) {
        fifos.push_back(mFolder.file(name));
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    char buffers[10][16] = {};
    for (int32_t slot = 1; slot <= 3; ++slot) {  // done reads keep their slots taken
        ASSERT_EQ(submitAsyncRead(&plain, 0, 16, buffers[slot]), slot);
        ASSERT_EQ(waitForResult(slot), kAsyncDone);
    }
    const SFileInfo pipe4 = fileInfo(fifos[0], 4);
    ASSERT_EQ(submitAsyncRead(&pipe4, 0, 4, buffers[4]), 4);
    while (getAsyncReadState(4) != kAsyncReading) {
        sleepSeconds(0.001);
    }
    // Slots 5..9 and then 1..3 again; all but 5, 9 and 2 are dropped before the worker sees them.
    const SFileInfo pipe5 = fileInfo(fifos[1], 4);
    const SFileInfo pipe9 = fileInfo(fifos[2], 4);
    const SFileInfo pipe2 = fileInfo(fifos[3], 4);
    ASSERT_EQ(submitAsyncRead(&pipe5, 0, 4, buffers[5]), 5);
    for (int32_t slot = 6; slot <= 8; ++slot) {
        ASSERT_EQ(submitAsyncRead(&plain, 0, 16, buffers[slot]), slot);
    }
    ASSERT_EQ(submitAsyncRead(&pipe9, 0, 4, buffers[9]), 9);
    // Slots 1 to 3 are freed only now, so the reads before this went to 4 and above. The next two
    // submissions take the lowest free numbers, 1 and then 2.
    for (int32_t slot = 1; slot <= 3; ++slot) {
        releaseAsyncRead(slot);
    }
    ASSERT_EQ(submitAsyncRead(&plain, 0, 16, buffers[1]), 1);
    ASSERT_EQ(submitAsyncRead(&pipe2, 0, 4, buffers[2]), 2);
    for (const int32_t slot : {1, 6, 7, 8}) {
        releaseAsyncRead(slot);
    }
    const std::vector<int> order = serveOrder(fifos);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << "slot 4, then 5, 9 and 2";
    for (const int32_t slot : {4, 5, 9, 2}) {
        EXPECT_EQ(waitForResult(slot), kAsyncDone) << slot;
    }
}

// With the worker held in a pipe's open, a queued read can only end on the caller's thread.
TEST_F(AsyncReadTest, WaitingCallerDoesAQueuedReadItself) {
    const std::string fifo = mFolder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const SFileInfo blocking = fileInfo(fifo, 4);
    const SFileInfo plain = fileInfo(mFolder.write("p.bin", pattern(300, 6)), 300);
    const SFileInfo missing = fileInfo(mFolder.file("missing.bin"), 300);
    char pipeBuffer[4] = {};
    std::vector<char> buffer(200);
    std::vector<char> unread(10);

    const int32_t held = submitAsyncRead(&blocking, 0, 4, pipeBuffer);
    while (getAsyncReadState(held) != kAsyncReading) {
        sleepSeconds(0.001);
    }
    const int32_t queued = submitAsyncRead(&plain, 100, 200, buffer.data());
    const int32_t failing = submitAsyncRead(&missing, 0, 10, unread.data());
    // False means the caller cannot end this read, since the worker already has it. The queued
    // read below is still untouched because the worker is held.
    EXPECT_FALSE(finishAsyncReadHere(held)) << "the worker is reading it";
    EXPECT_EQ(getAsyncReadState(queued), kAsyncQueued);
    EXPECT_TRUE(finishAsyncReadHere(queued));
    EXPECT_EQ(getAsyncReadState(queued), kAsyncDone);
    EXPECT_EQ(std::string(buffer.data(), 200), pattern(300, 6).substr(100));
    EXPECT_TRUE(finishAsyncReadHere(queued)) << "an ended read stays ended";
    // True says only that the read has ended. A missing file gives true as well, and the state
    // tells failure from success.
    EXPECT_TRUE(finishAsyncReadHere(failing));
    EXPECT_EQ(getAsyncReadState(failing), kAsyncFailed);
    EXPECT_FALSE(finishAsyncReadHere(0));
    EXPECT_FALSE(finishAsyncReadHere(32));

    // The worker already waits on the reading side, so this open does not block.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ABCD", 4), 4);
    ::close(fd);
    EXPECT_EQ(waitForResult(held), kAsyncDone);
    EXPECT_EQ(std::string(pipeBuffer, 4), "ABCD");
    for (const int32_t slot : {held, queued, failing}) {
        releaseAsyncRead(slot);
    }
}

}  // namespace
