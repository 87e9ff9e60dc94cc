// The codec base: copying, full buffers, memory forms and files.
#include "TestFolder.h"
#include "support/CCodec.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the base codec, which passes bytes on unchanged, through streams, memory buffers and files.
// The memory forms take their sizes by reference: they hold the room or input before the call and
// what is left of it afterwards. A result of 1 means done and 0 means the output was full or the
// file could not be processed. After a full output the same input can go on into a new buffer.
TEST(CCodec, CopiesItsInputUnchanged) {
    const std::string data = "pass me through\0 with a zero";
    CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
    COutStreamMemory out;
    CCodec codec;
    codec.reset();
    EXPECT_EQ(codec.process(in, out), 1);
    EXPECT_EQ(codec.finish(out), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length())), data);
}

TEST(CCodec, FullBufferStopsAndTheNextCallGoesOn) {
    const std::string data = "0123456789";
    CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
    CCodec codec;
    char first[4];
    int32_t space = sizeof(first);
    EXPECT_EQ(codec.processToMemory(in, first, space, 1), 0) << "the output refused a byte";
    EXPECT_EQ(space, 0);
    EXPECT_EQ(std::string(first, 4), "0123");
    char rest[16];
    space = sizeof(rest);
    EXPECT_EQ(codec.processToMemory(in, rest, space, 1), 1);
    // Six of the 16 bytes were used, so 10 are left.
    EXPECT_EQ(space, 10);
    EXPECT_EQ(std::string(rest, 6), "456789") << "nothing was lost at the boundary";
}

TEST(CCodec, MemoryFormsReportWhatIsLeft) {
    CCodec codec;
    const char input[] = "abcdef";
    int32_t inSize = 6;
    char output[4];
    int32_t outSize = sizeof(output);
    EXPECT_EQ(codec.processMemory(input, inSize, output, outSize, 1), 0);
    // Only the four bytes that fitted count as taken; the refused one is still part of the input.
    EXPECT_EQ(inSize, 2);
    EXPECT_EQ(outSize, 0);

    COutStreamMemory out;
    int32_t size = 6;
    EXPECT_EQ(codec.processFromMemory(input, size, out), 1);
    EXPECT_EQ(size, 0);
    // Exactly six: nothing carried over from the call that ran out of room.
    EXPECT_EQ(out.length(), 6);

    char tail[2];
    int32_t tailSize = sizeof(tail);
    EXPECT_EQ(codec.finishToMemory(tail, tailSize), 1);
    // A plain copy holds nothing back, so finish leaves both bytes free.
    EXPECT_EQ(tailSize, 2);
}

TEST(CCodec, ProcessesFiles) {
    TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    // The line break and the zero byte would show up any text-mode translation or early stop.
    folder.write("in.bin", std::string("\r\nbytes\0", 8));
    CCodec codec;
    // The name differs in letter case from the file on disk and the output path uses a backslash,
    // so both must be resolved.
    EXPECT_EQ(codec.processFile("IN.BIN", "out\\copy.bin"), 1);
    EXPECT_EQ(readFile(folder.file("out/copy.bin")), std::string("\r\nbytes\0", 8));
    EXPECT_EQ(codec.processFile("missing.bin", "never.bin"), 0);
    // A missing input must not leave an empty output behind.
    EXPECT_FALSE(fileExists(folder.file("never.bin")));
}

}  // namespace
