// The pipe stream pulling bytes through codecs, and its errors.
#include "TestFolder.h"
#include "support/CAsciiArmor.h"
#include "support/CAsciiUnarmor.h"
#include "support/CCodec.h"
#include "support/CLZWCompress.h"
#include "support/CLZWDecompress.h"
#include "support/COutStreamMemory.h"
#include "support/CInStreamMemory.h"
#include "support/CInStreamPipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds every byte back until finish, then writes them doubled: output that only appears at the
// end, larger than the pipe's buffer.
class CDoublingCodec : public CCodec {
public:
    int32_t process(CInStream& in, COutStream&) override {
        // getChar answers a negative number at the end and on an error alike, so this loop cannot
        // tell the two apart.
        for (int32_t c = in.getChar(); c >= 0; c = in.getChar()) {
            mHeld += static_cast<char>(c);
            mHeld += static_cast<char>(c);
        }
        // Nothing has been written yet, so the pipe gets its output only by going on to finish.
        return 1;
    }
    int32_t finish(COutStream& out) override {
        while (mSent < mHeld.size()) {
            // When putChar refuses a byte, mSent stays on it and 2 asks for another call, so the
            // byte is neither lost nor sent twice. Twenty bytes through a three-byte buffer take
            // at least seven calls.
            if (out.putChar(static_cast<uint8_t>(mHeld[mSent])) != 0) {
                return 2;
            }
            ++mSent;
        }
        return 1;
    }

private:
    std::string mHeld;
    // Index of the next held byte to send. It keeps its value between finish calls, which lets an
    // interrupted finish resume.
    size_t mSent = 0;
};

// An error ends the text just as the end of the data does, so callers compare the whole text to
// notice a cut.
std::string drain(CInStream& in) {
    std::string text;
    for (int32_t c = in.getChar(); c >= 0; c = in.getChar()) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(CInStreamPipe, PullsBytesThroughTheCodec) {
    const std::string data(1000, 'p');
    CInStreamMemory source(data.data(), static_cast<int32_t>(data.size()));
    CCodec codec;
    // The 0 leaves codec and source to the caller, as both are locals here. With a 64-byte buffer
    // the 1000 bytes cannot pass in one fill.
    CInStreamPipe pipe(&codec, &source, 0, 64);
    EXPECT_EQ(pipe.isOpen(), 1);
    EXPECT_EQ(pipe.peekChar(), 'p');
    EXPECT_EQ(pipe.getChar(), 'p');
    // The pushed-back value is ignored: the pipe only steps back in its buffer, so drain still
    // sees 'p' and not 0. One character was read, so only one step back is possible.
    EXPECT_EQ(pipe.ungetChar(0), 1);
    EXPECT_EQ(pipe.ungetChar(0), 0) << "only within the current buffer";
    EXPECT_EQ(drain(pipe), data);
    EXPECT_EQ(pipe.getChar(), kStreamEnd);
    EXPECT_EQ(pipe.eof(), 1);
}

TEST(CInStreamPipe, FinishCanSpanSeveralBuffers) {
    const std::string data = "abcdefghij";
    CInStreamMemory source(data.data(), static_cast<int32_t>(data.size()));
    CDoublingCodec codec;
    CInStreamPipe pipe(&codec, &source, 0, 3);
    char block[64];
    // One read collects across many refills of the three-byte buffer and answers the short count.
    // The end is reported only by the next read, which has nothing to deliver.
    EXPECT_EQ(pipe.read(block, 64), 20);
    EXPECT_EQ(std::string(block, 20), "aabbccddeeffgghhiijj");
    EXPECT_EQ(pipe.read(block, 64), kStreamEnd);
}

TEST(CInStreamPipe, ClosedPipeReportsErrors) {
    CInStreamPipe pipe;
    char block[4];
    EXPECT_EQ(pipe.getChar(), kStreamError);
    EXPECT_EQ(pipe.peekChar(), kStreamError);
    EXPECT_EQ(pipe.read(block, 4), kStreamError);
    EXPECT_EQ(pipe.ungetChar('x'), 0);
    EXPECT_EQ(pipe.isOpen(), 0);
    EXPECT_EQ(pipe.eof(), -1);
}

// These flags stand outside the objects because they are read after the objects are gone. Each
// check needs them cleared first.
bool gCodecDeleted = false;
bool gSourceDeleted = false;

class CTracedCodec : public CCodec {
public:
    ~CTracedCodec() override { gCodecDeleted = true; }
};

class CTracedSource : public CInStreamMemory {
public:
    CTracedSource(const void* data, int32_t size) : CInStreamMemory(data, size) {}
    ~CTracedSource() override { gSourceDeleted = true; }
};

TEST(CInStreamPipe, OwnedCodecAndSourceGoWithThePipe) {
    const std::string text = "owned";
    gCodecDeleted = false;
    gSourceDeleted = false;
    {
        // With ownership 1 the pipe deletes both objects, so they must come from new.
        CInStreamPipe pipe(new CTracedCodec, new CTracedSource(text.data(), 5), 1, 16);
        EXPECT_EQ(drain(pipe), "owned");
    }
    EXPECT_TRUE(gCodecDeleted);
    EXPECT_TRUE(gSourceDeleted);

    CTracedCodec codec;
    CTracedSource source(text.data(), 5);
    // The first half left both flags true. The checks below must also run before the test ends,
    // when the locals' own destructors set them again.
    gCodecDeleted = false;
    gSourceDeleted = false;
    {
        CInStreamPipe pipe(&codec, &source, 0, 16);
    }
    EXPECT_FALSE(gCodecDeleted) << "not owned: left to the caller";
    EXPECT_FALSE(gSourceDeleted);
}

TEST(CInStreamPipeDeathTest, CannotSeekOrTell) {
    const DeathTestFolder inFolder;
    const std::string data = "x";
    CInStreamMemory source(data.data(), 1);
    CCodec codec;
    CInStreamPipe pipe(&codec, &source, 0, 8);
    // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and the
    // next check starts with the same open pipe.
    EXPECT_EXIT(pipe.tell(), ::testing::ExitedWithCode(1), "CInStreamPipe::tell - not allowed");
    EXPECT_EXIT(pipe.seek(0, 0), ::testing::ExitedWithCode(1), "CInStreamPipe::seek - not allowed");
    EXPECT_EXIT(pipe.open(&codec, &source, 0, 0), ::testing::ExitedWithCode(1),
                "CInStreamPipe::open - out of memory for 0 byte buffer");
}

}  // namespace

namespace {

TEST(CInStreamPipe, ReadsThroughTheCodecs) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i % 37) + " of the pipe\n";
    }
    COutStreamMemory packed;
    {
        CInStreamMemory plain(text.data(), static_cast<int32_t>(text.size()));
        CLZWCompress compress(4096, 8);
        CAsciiArmor armour;
        // Reading armoured pulls from compressed, which pulls from plain. Each source is declared
        // before its reader, so it is still alive when the reader is destroyed.
        CInStreamPipe compressed(&compress, &plain, 0, 100);
        CInStreamPipe armoured(&armour, &compressed, 0, 33);
        uint8_t block[500];
        // The loop also stops on an error; the eof check after it shows that the data really ran
        // out.
        for (int32_t got = armoured.read(block, 500); got > 0; got = armoured.read(block, 500)) {
            packed.write(block, got);
        }
        EXPECT_EQ(armoured.eof(), 1);
    }
    EXPECT_LT(packed.length(), static_cast<int32_t>(text.size()) / 2);

    auto* const source = new CInStreamMemory(packed.data(), packed.length());
    auto* const unarmoured = new CInStreamPipe(new CAsciiUnarmor, source, 1, 64);
    // Table size and literal width must equal those of the compressor, or the codes are read
    // wrongly. Ownership is chained: destroying expanded frees unarmoured, which frees its own
    // codec and source.
    CInStreamPipe expanded(new CLZWDecompress(4096, 8), unarmoured, 1, 4096);
    char line[64];
    // The count leaves out the line feed, so the text goes on at 18 + 1 = 19.
    EXPECT_EQ(expanded.readLine(line, sizeof(line)), 18);
    EXPECT_STREQ(line, "line 0 of the pipe");
    EXPECT_TRUE(drain(expanded) == text.substr(19)) << "the rest comes back unchanged";
}

}  // namespace
