// The file input stream: text mode, archive members, block windows and cached handles.
#include "TestFolder.h"
#include "platform/ui.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks a file input stream against files written to a temporary folder, which is made the
// current directory for each test. Streams are opened either by name or through a record that
// places a member at an offset inside a container, and the results are compared with the known
// bytes. The harder paths are checked against a second reader: a small model of the stream's
// rules, or the base class's line reader. Handle caching is observed from outside by counting the
// process's open descriptors, so those tests empty the shared cache before taking their starting
// count.
class FileStreamTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Declared after folder because it is built from folder's path; it is also destroyed first,
    // while the folder object still exists.
    ScopedCurrentDir inFolder{folder.path()};
};

// Open descriptors of this process: cached handles show up here.
int32_t openDescriptors() {
    int32_t count = 0;
    // Listing the directory opens a descriptor that is counted too. It is there on each call, so
    // callers compare two counts and never use one alone.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// A record for bytes inside a container, as the archive hook answers.
SFileInfo memberOf(const std::string& containerHostPath, const int64_t offset, const int64_t size) {
    // Offset and size are not checked against the container, which lets tests describe a member
    // larger than its file.
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "member.bin");
    std::snprintf(info.containerPath, sizeof(info.containerPath), "%s", containerHostPath.c_str());
    info.offset = offset;
    info.size = size;
    info.inArchive = 1;
    return info;
}

std::string readAllChars(CInStream& in) {
    std::string text;
    // Any negative result ends the loop, so an error looks like the end here; bytes come back as 0
    // to 255.
    for (int32_t c = in.getChar(); c >= 0; c = in.getChar()) {
        text += static_cast<char>(c);
    }
    return text;
}

std::string patternBytes(const size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The second term keeps the pattern from repeating every 256 bytes. Byte 0 is 0, byte 256
        // is 1 and byte 4096 is 16, so data taken from the wrong block does not match.
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

TEST_F(FileStreamTest, TextModeReadsCarriageReturnAndLineFeedAsOne) {
    folder.write("data/text.txt", "A\r\nB");
    // The name is given in capitals while the file on disk is in lower case, so opening must
    // ignore case.
    CInStreamFile in("data", "TEXT.TXT", 0);
    ASSERT_EQ(in.isOpen(), 1);
    EXPECT_EQ(in.getChar(), 'A');
    EXPECT_EQ(in.peekChar(), '\n');
    EXPECT_EQ(in.getChar(), '\n');
    // Positions count raw bytes: the pair was one character but moved the stream from 1 to 3.
    EXPECT_EQ(in.tell(), 3);
    EXPECT_EQ(in.ungetChar('\n'), 1);
    EXPECT_EQ(in.tell(), 1) << "stepping back over the pair";
    EXPECT_EQ(in.getChar(), '\n');
    EXPECT_EQ(in.getChar(), 'B');
    EXPECT_EQ(in.getChar(), kStreamEnd);
    EXPECT_EQ(in.eof(), 1);
}

TEST_F(FileStreamTest, LoneCarriageReturnIsALineFeedOnlyInTextMode) {
    // Six raw bytes with a lone carriage return, a pair, and a carriage return as the very last
    // byte, where no line feed can follow. Text mode makes five characters of them.
    folder.write("cr.txt", "a\rb\r\n\r");
    CInStreamFile text("cr.txt", 0);
    EXPECT_EQ(readAllChars(text), "a\nb\n\n");
    CInStreamFile binary("cr.txt", 1);
    EXPECT_EQ(readAllChars(binary), "a\rb\r\n\r");
    char raw[8] = {};
    text.seek(0, 0);
    EXPECT_EQ(text.read(raw, 8), 6) << "read copies raw bytes in text mode too";
    EXPECT_EQ(std::string(raw, 6), "a\rb\r\n\r");
}

TEST_F(FileStreamTest, MissingFileLeavesTheStreamClosed) {
    CInStreamFile in;
    // After a failed open each call answers with its own failure value: reads and peeks give
    // kStreamError, seek and ungetChar give 0, tell and eof give -1.
    EXPECT_EQ(in.open("data", "absent.txt", 0), 0);
    EXPECT_EQ(in.isOpen(), 0);
    char buffer[4];
    EXPECT_EQ(in.getChar(), kStreamError);
    EXPECT_EQ(in.peekChar(), kStreamError);
    EXPECT_EQ(in.read(buffer, 4), kStreamError);
    EXPECT_EQ(in.readLine(buffer, 4), kStreamError);
    EXPECT_EQ(in.seek(0, 0), 0);
    EXPECT_EQ(in.tell(), -1);
    EXPECT_EQ(in.eof(), -1);
    EXPECT_EQ(in.peekAt(0), kStreamError);
    EXPECT_EQ(in.ungetChar('x'), 0);
}

TEST_F(FileStreamTest, ArchiveMemberReadsOnlyItsOwnBytes) {
    const std::string container = folder.write("pack.pod", "HEADERmember-dataTRAILER");
    CInStreamFile in;
    // The member is the 11 bytes after "HEADER", so its position 0 is byte 6 of the container.
    // Position 11 would be the T of "TRAILER" and must read as the end.
    ASSERT_EQ(in.openFileInfo(memberOf(container, 6, 11), 1), 1);
    EXPECT_EQ(in.peekAt(0), 'm');
    EXPECT_EQ(in.peekAt(10), 'a');
    EXPECT_EQ(in.peekAt(11), kStreamEnd);
    EXPECT_EQ(in.peekAt(-1), kStreamEnd);
    EXPECT_EQ(readAllChars(in), "member-data");
    char buffer[32];
    EXPECT_EQ(in.read(buffer, 32), kStreamEnd);
    EXPECT_EQ(in.seek(11, 0), 1) << "exactly the size";
    EXPECT_EQ(in.getChar(), kStreamEnd);
    EXPECT_EQ(in.seek(12, 0), 0);
    // Four back from the end is position 7, where "data" begins. The 32 bytes asked for are cut to
    // the 4 that are left.
    EXPECT_EQ(in.seek(-4, 2), 1);
    EXPECT_EQ(in.read(buffer, 32), 4);
    EXPECT_EQ(std::string(buffer, 4), "data");
    EXPECT_STREQ(in.path(), container.c_str());
}

TEST_F(FileStreamTest, WindowMovesAcrossBlocksOfAnUnalignedMember) {
    const std::string bytes = patternBytes(20000);
    const std::string container = folder.write("big.pod", bytes);
    // The odd offset puts the member's start inside a block, not on its edge. It covers bytes 5001
    // to 17000 of the 20000, so there are foreign bytes on both sides.
    const int64_t offset = 5001;
    const int32_t size = 12000;
    CInStreamFile in;
    ASSERT_EQ(in.openFileInfo(memberOf(container, offset, size), 1), 1);
    EXPECT_EQ(readAllChars(in), bytes.substr(offset, size));

    // The fixed seed gives the same jumps on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const int32_t at = static_cast<int32_t>(random() % size);
        ASSERT_EQ(in.seek(at, 0), 1);
        // The cast matters where char is signed: getChar gives 0 to 255, and a byte such as 0x83
        // would otherwise compare as negative.
        ASSERT_EQ(in.getChar(), static_cast<uint8_t>(bytes[offset + at])) << "at " << at;
        ASSERT_EQ(in.ungetChar(0), 1);
        ASSERT_EQ(in.tell(), at);
    }
    std::vector<char> block(size + 100);
    // The sizes run from single bytes, through one below and exactly 4096, to more than the whole
    // member. The buffer has size + 100 bytes to fit the largest.
    for (const int32_t chunk : {1, 100, 4095, 4096, 9000, size + 100}) {
        in.seek(0, 0);
        std::string got;
        for (int32_t n = in.read(block.data(), chunk); n > 0; n = in.read(block.data(), chunk)) {
            got.append(block.data(), static_cast<size_t>(n));
        }
        EXPECT_EQ(got, bytes.substr(offset, size)) << "chunks of " << chunk;
    }
}

// The stream's rules over a string, one operation at a time.
struct SStreamModel {
    std::string bytes;
    bool text = false;
    int32_t position = 0;

    int32_t size() const { return static_cast<int32_t>(bytes.size()); }
    int32_t byteAt(const int32_t at) const { return static_cast<uint8_t>(bytes[static_cast<size_t>(at)]); }
    int32_t getChar() {
        if (position >= size()) {
            return -1;
        }
        const int32_t c = byteAt(position++);
        // A carriage return gives one line feed and takes a following line feed with it. With the
        // pair at 3 and 4, the position goes from 3 to 5; a lone one at 3 leads to 4.
        if (text && c == '\r') {
            if (position < size() && byteAt(position) == '\n') {
                ++position;
            }
            return '\n';
        }
        return c;
    }
    int32_t peekChar() const {
        if (position >= size()) {
            return -1;
        }
        // Peeking turns a carriage return into a line feed without looking at the next byte, since
        // the position does not move.
        return text && byteAt(position) == '\r' ? '\n' : byteAt(position);
    }
    int32_t ungetChar(const int32_t c) {
        if (position <= 0) {
            return 0;
        }
        --position;
        // Two bytes are stepped over when the caller puts back a line feed and a whole pair lies
        // behind the position. From 5, with the pair at 3 and 4, it goes to 4 and then 3. The test
        // for position > 0 keeps byteAt from being asked for -1.
        if (text && c == '\n' && position > 0 && byteAt(position) == '\n' && byteAt(position - 1) == '\r') {
            --position;
        }
        return 1;
    }
};

// Runs of characters read from the window interleaved with every other operation, across the
// window's blocks of an unaligned member, in both modes: each answer and position must be what
// the rules give.
TEST_F(FileStreamTest, CharactersMixWithEveryOtherOperation) {
    std::mt19937 random(5);
    std::string bytes(20000, '\0');
    for (char& c : bytes) {
        // About one byte in ten is a carriage return and one in ten a line feed, so 20000 bytes
        // hold some 200 pairs as well as many lone ones.
        const uint32_t r = random() % 10;
        c = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>(random());
    }
    const std::string container = folder.write("mixed.pod", bytes);
    const int64_t offset = 5001;
    for (const int32_t mode : {0, 1}) {
        SStreamModel model{bytes.substr(offset, 12000), mode == 0};
        CInStreamFile in;
        ASSERT_EQ(in.openFileInfo(memberOf(container, offset, model.size()), mode), 1);
        std::vector<char> block(5000);
        int32_t last = 0;
        for (int step = 0; step < 4000; ++step) {
            const std::string where = "mode " + std::to_string(mode) + " step " + std::to_string(step);
            // Up to 299 characters are read before each other operation, which carries the
            // position across block edges at changing places.
            const uint32_t run = random() % 300;
            for (uint32_t i = 0; i < run; ++i) {
                last = model.getChar();
                ASSERT_EQ(in.getChar(), last) << where;
            }
            switch (random() % 7) {
                case 0: ASSERT_EQ(in.tell(), model.position) << where; break;
                case 1: ASSERT_EQ(in.peekChar(), model.peekChar()) << where; break;
                // After the end, last is negative and 0 is put back in its place. After a seek,
                // last may not match the byte behind the position; the model decides by the bytes
                // as well, so the answers must still agree.
                case 2: ASSERT_EQ(in.ungetChar(last < 0 ? 0 : last), model.ungetChar(last < 0 ? 0 : last)) << where; break;
                case 3: ASSERT_EQ(in.eof(), model.position >= model.size() ? 1 : 0) << where; break;
                case 4: {
                    // The + 1 makes the size itself a possible target, the end position that seek
                    // accepts.
                    const int32_t at = static_cast<int32_t>(random() % static_cast<uint32_t>(model.size() + 1));
                    ASSERT_EQ(in.seek(at, 0), 1) << where;
                    model.position = at;
                    break;
                }
                case 5: {
                    const int32_t n = static_cast<int32_t>(random() % block.size());
                    // At the end the answer is -1 even for a request of 0 bytes; before the end it
                    // is the smaller of the request and what is left.
                    const int32_t expected = model.position >= model.size() ? -1 : std::min(n, model.size() - model.position);
                    ASSERT_EQ(in.read(block.data(), n), expected) << where;
                    if (expected > 0) {
                        ASSERT_EQ(std::string(block.data(), static_cast<size_t>(expected)), model.bytes.substr(static_cast<size_t>(model.position), static_cast<size_t>(expected))) << where;
                        model.position += expected;
                    }
                    break;
                }
                // peekAt gives the raw byte in both modes, so the model's byteAt is used here and
                // not its peekChar.
                default: ASSERT_EQ(in.peekAt(model.position), model.position < model.size() ? model.byteAt(model.position) : -1) << where; break;
            }
            ASSERT_EQ(in.tell(), model.position) << where;
        }
    }
}

TEST_F(FileStreamTest, FastLineReaderAgreesWithTheCharacterReader) {
    std::mt19937 random(11);
    const char alphabet[] = "ab\r\n\n";
    std::string text;
    for (int i = 0; i < 30000; ++i) {
        // The modulus of 5 leaves out the string's terminator. Line feeds appear twice in the
        // alphabet, so empty lines are common.
        text += alphabet[random() % 5];
        if (random() % 50 == 0) {
            // Runs of up to 299 letters make lines that do not fit the smaller buffers and have to
            // be returned in parts.
            text += std::string(random() % 300, 'L');
        }
    }
    // A final carriage return tests the place where a reader looks for a line feed beyond the last
    // byte.
    text += "\r";
    const std::string container = folder.write("lines.txt", "xx" + text);
    for (const int32_t mode : {0, 1}) {
        for (const int32_t size : {1, 2, 7, 64, 512}) {
            CInStreamFile fast;
            CInStreamFile slow;
            ASSERT_EQ(fast.openFileInfo(memberOf(container, 2, static_cast<int64_t>(text.size())), mode), 1);
            ASSERT_EQ(slow.openFileInfo(memberOf(container, 2, static_cast<int64_t>(text.size())), mode), 1);
            std::vector<char> a(size);
            std::vector<char> b(size);
            for (int line = 0;; ++line) {
                const int32_t got = fast.readLine(a.data(), size);
                // The qualified name calls the base class's version even if readLine is virtual,
                // which gives the character reader to compare with.
                const int32_t expected = slow.CInStream::readLine(b.data(), size);
                ASSERT_EQ(got, expected) << "mode " << mode << " size " << size << " line " << line;
                ASSERT_STREQ(a.data(), b.data()) << "mode " << mode << " size " << size << " line " << line;
                // Equal text is not enough: a reader that took one byte too many or too few of a
                // line ending would show it here.
                ASSERT_EQ(fast.tell(), slow.tell());
                if (got < 0) {
                    break;
                }
            }
        }
    }
}

TEST_F(FileStreamTest, TruncatedFileReadsAsTheEnd) {
    const std::string container = folder.write("shrinks.bin", patternBytes(9000));
    CInStreamFile in;
    ASSERT_EQ(in.openFileInfo(memberOf(container, 0, 9000), 1), 1);
    // The file shrinks after the stream was opened, so the stream still goes by the recorded 9000
    // bytes. That is why the seek to 5000 succeeds while no data can be read there.
    std::filesystem::resize_file(container, 100);
    EXPECT_EQ(in.seek(5000, 0), 1);
    EXPECT_EQ(in.getChar(), kStreamEnd);
    char buffer[16];
    EXPECT_EQ(in.read(buffer, 16), kStreamError);
    // Position 98 leaves 2 of the remaining 100 bytes, so a request for 16 gives 2.
    in.seek(98, 0);
    EXPECT_EQ(in.read(buffer, 16), 2) << "what is still there";
}

TEST_F(FileStreamTest, RefusesDataBeyondThirtyTwoBits) {
    const std::string container = folder.write("any.bin", "x");
    CInStreamFile in;
    // 3 << 30 is 3221225472, above the signed 32-bit limit of 2147483647. The int64_t operand
    // keeps the shift itself from overflowing. The open must fail on the recorded size alone.
    EXPECT_EQ(in.openFileInfo(memberOf(container, 0, int64_t{3} << 30), 1), 0);
    EXPECT_EQ(in.isOpen(), 0);
}

TEST_F(FileStreamTest, CacheKeepsFiveArchiveHandles) {
    std::vector<std::string> containers;
    // Six containers, one more than the cache keeps, so one handle has to be closed.
    for (int i = 0; i < 6; ++i) {
        containers.push_back(folder.write("pods/pack" + std::to_string(i) + ".pod", "..member.."));
    }
    // Handles cached by earlier tests are dropped first, or their later eviction would spoil the
    // difference.
    clearFileHandleCache();
    const int32_t before = openDescriptors();
    for (const std::string& container : containers) {
        CInStreamFile in;
        ASSERT_EQ(in.openFileInfo(memberOf(container, 2, 6), 1), 1);
        EXPECT_EQ(readAllChars(in), "member");
    }
    EXPECT_EQ(openDescriptors() - before, 5) << "five closed archive handles stay open";

    {
        CInStreamFile again;
        // The container closed last is the one asked for, so its handle must still be cached. The
        // count is taken while the stream is open.
        ASSERT_EQ(again.openFileInfo(memberOf(containers[5], 2, 6), 1), 1);
        EXPECT_EQ(openDescriptors() - before, 5) << "a cached handle is reused, not a new one opened";
    }
    clearFileHandleCache();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FileStreamTest, LooseFileHandlesAreClosed) {
    folder.write("loose.txt", "abc");
    clearFileHandleCache();
    const int32_t before = openDescriptors();
    {
        CInStreamFile in("loose.txt", 0);
        ASSERT_EQ(in.isOpen(), 1);
        // One descriptor while the stream is open and none after it, unlike the archive members,
        // whose handles are kept.
        EXPECT_EQ(openDescriptors() - before, 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FileStreamTest, DroppingANameClosesItsHandlesInEveryDirectory) {
    const std::string first = folder.write("a/Pack.pod", "..xy");
    const std::string second = folder.write("b/other.pod", "..xy");
    clearFileHandleCache();
    const int32_t before = openDescriptors();
    for (const std::string& container : {first, second}) {
        // The stream ends with each pass of the loop, which leaves its handle in the cache.
        CInStreamFile in;
        ASSERT_EQ(in.openFileInfo(memberOf(container, 2, 2), 1), 1);
    }
    ASSERT_EQ(openDescriptors() - before, 2);
    // Directory and case are ignored, so this matches a/Pack.pod. The next call matches nothing,
    // as a longer name with the same beginning is a different name, and a null pointer drops what
    // is left.
    dropCachedFileHandles("c\\PACK.POD");
    EXPECT_EQ(openDescriptors() - before, 1) << "same name and extension, other directory, other case";
    dropCachedFileHandles("other.pod.bak");
    EXPECT_EQ(openDescriptors() - before, 1);
    dropCachedFileHandles(nullptr);
    EXPECT_EQ(openDescriptors(), before);
}

// The sink receives nothing but the text, so it needs a global to collect into. It appends, so a
// message may arrive in several calls.
std::string gDebugText;

void collectDebug(const char* text) {
    gDebugText += text;
}

TEST_F(FileStreamTest, WarnsAboutSynchronousOpensDuringPlay) {
    folder.write("late.txt", "x");
    gDebugText.clear();
    plat::ui::setDebugSink(collectDebug);
    // The flag is set just around the open, and flag and sink are put back before the checks,
    // because both outlive this test and would affect the next ones.
    warnSyncDiskAccess = 1;
    CInStreamFile in("late.txt", 0);
    warnSyncDiskAccess = 0;
    plat::ui::setDebugSink(nullptr);
    EXPECT_EQ(in.isOpen(), 1);
    EXPECT_NE(gDebugText.find("**WARNING** You are hitting the disk syncronously\n"), std::string::npos);
    EXPECT_NE(gDebugText.find("**WARNING** Opening late.txt\n"), std::string::npos);
}

}  // namespace
