// Packages: chunks handed to their handlers, tags, names, damaged packages and the registry.
#include "TestFolder.h"
#include "engine/package.h"
#include "platform/ui.h"
#include "support/CInStreamMemory.h"
#include "tools/package/CPackageWriter.h"
#include "ThreadsafeDeathTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Packages are built as bytes with CPackageWriter and loaded, and the chunks that reach the
// handlers are compared with the calls expected. Three recording handlers append to the shared
// gCalls, and each uses its stream differently, so the tests see both what a handler can reach and
// whether the walk depends on how much it read. Damaged packages are judged by their error text.
// The tests with real files go through loadPackage and also collect its debug text, and the limit
// of the registry is tried in a process of its own.
struct SChunkCall {
    std::string tag;
    std::string name;
    std::string data;  // what the handler could read
    int32_t size;      // the end of its stream, -1 when not asked

    // Compares all four fields, which lets whole call lists be compared with EXPECT_EQ.
    bool operator==(const SChunkCall&) const = default;
};

// Global because handlers are plain functions that receive only tag, name and stream. The fixture
// empties it before each test.
std::vector<SChunkCall> gCalls;

// Takes the top byte first: 0x72616C6C gives "rall".
std::string tagName(const uint32_t tag) {
    return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8), static_cast<char>(tag)};
}

// Reads everything its stream gives, trying for far more than any chunk holds.
int readEverything(const uint32_t tag, const char* const name, CInStream* const stream) {
    std::string data(4096, '\0');
    const int32_t got = stream->read(data.data(), 4096);
    // A read may give fewer bytes than asked, and a result of zero or below becomes an empty
    // string instead of a huge size.
    data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // The stream must now be at its end. If it ran on into the next chunk, the mark would spoil
    // the comparison with the expected data.
    if (stream->getChar() != kStreamEnd) {
        data += "<more>";
    }
    gCalls.push_back({tagName(tag), name, data, -1});
    return 1;
}

// Reads two bytes and leaves the rest.
int readTwo(const uint32_t tag, const char* const name, CInStream* const stream) {
    std::string data;
    for (int i = 0; i < 2; ++i) {
        const int32_t c = stream->getChar();
        if (c >= 0) {
            data += static_cast<char>(c);
        }
    }
    gCalls.push_back({tagName(tag), name, data, -1});
    // The other two handlers return 1. A package with this chunk still loads, so the result of a
    // handler is not taken as a failure.
    return 0;
}

// Measures its stream, then reads its last byte.
int measure(const uint32_t tag, const char* const name, CInStream* const stream) {
    // Mode 2 counts from the end, so tell gives the length of the chunk's data, not a position in
    // the whole package.
    stream->seek(0, 2);
    const int32_t size = stream->tell();
    std::string data;
    // From the end, one step forward must be refused with 0 and one step back from the end
    // accepted with 1. Only then is the last byte recorded, so a stream that lets a handler leave
    // its chunk shows up as empty data.
    if (stream->seek(1, 1) == 0 && stream->seek(-1, 2) == 1) {
        data += static_cast<char>(stream->getChar());
    }
    gCalls.push_back({tagName(tag), name, data, size});
    return 1;
}

const uint32_t kAll = CPackageWriter::tag("rall");
const uint32_t kTwo = CPackageWriter::tag("two!");
const uint32_t kMeasure = CPackageWriter::tag("meas");

class PackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // This function runs once for each suite, and PackageFileTest inherits it. Without the
        // flag the handlers would be added a second time to a registry that takes only sixteen.
        static bool registered = false;
        if (registered) {
            return;
        }
        registered = true;
        addPackageLoadHandler(kAll, readEverything);
        addPackageLoadHandler(kTwo, readTwo);
        addPackageLoadHandler(kMeasure, measure);
    }

    void SetUp() override { gCalls.clear(); }

    // Loads from memory; the error text, empty on success.
    static std::string load(const std::string& bytes, int32_t* result = nullptr) {
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        char error[256] = "";
        const int32_t loaded = loadPackageFromStream(&in, error, sizeof(error));
        if (result != nullptr) {
            *result = loaded;
        }
        // Holds in both directions: a loaded package leaves the text empty, and a refused one
        // fills it.
        EXPECT_EQ(loaded == 1, error[0] == '\0') << "a failure always says why";
        return error;
    }
};

TEST_F(PackageTest, EndChunkAloneLoads) {
    int32_t result = 0;
    EXPECT_EQ(load(CPackageWriter().addEnd().bytes(), &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PackageTest, HandsEachChunkToItsHandlerInOrder) {
    // The second chunk has seven bytes of which its handler takes two, so the next head must be
    // found from the stored size and not from where reading stopped. The text after the end chunk
    // is no valid head and must never be looked at.
    const std::string package = CPackageWriter()
                                    .addChunk(kAll, "one", "abc")
                                    .addChunk(kTwo, "two", "defghij")
                                    .addChunk(kMeasure, "three", "klmno")
                                    .addChunk(kAll, "empty", "")
                                    .addEnd()
                                    .addBytes("whatever follows the end")
                                    .bytes();
    EXPECT_EQ(load(package), "");
    const std::vector<SChunkCall> expected = {
        {"rall", "one", "abc", -1},
        {"two!", "two", "de", -1},  // the walk goes on after the unread rest
        {"meas", "three", "o", 5},
        {"rall", "empty", "", -1},
    };
    EXPECT_EQ(gCalls, expected);
}

TEST_F(PackageTest, TagIsStoredLowByteFirst) {
    // The tag's bytes are 31 74 65 78 from the top, so in the file they stand as 78 65 74 31,
    // which reads "xet1".
    const std::string package = CPackageWriter().addChunk(0x31746578, "t", "").addEnd().bytes();
    EXPECT_EQ(package.substr(4, 4), "xet1");
    // Neither chunk has data, so the package is two bare heads long.
    EXPECT_EQ(package.size(), 2u * kPackageChunkHeadSize);
}

TEST_F(PackageTest, NameIsCutTo63Characters) {
    // One character more than is kept, since the handler gets the name with a terminating zero.
    const std::string longName(64, 'n');
    EXPECT_EQ(load(CPackageWriter().addHead(kPackageChunkMagic, kAll, 1, longName).addBytes("x").addEnd().bytes()), "");
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].name, std::string(63, 'n'));
}

TEST_F(PackageTest, DamagedPackagesSayWhatIsWrong) {
    const std::string end = CPackageWriter().addEnd().bytes();
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // Before a head is accepted the error is general; afterwards it names the tag and name. As
    // signed numbers the last two sizes are -76 and -1: the first would lead the walk back to the
    // start of the same head for ever, the second one byte back, so a size has to be checked
    // against what is left of the stream.
    const Case cases[] = {
        {"no end chunk", CPackageWriter().addChunk(kAll, "one", "abc").bytes(), "I/O error or file is corrupt"},
        {"empty file", "", "I/O error or file is corrupt"},
        {"cut inside a head", end.substr(0, 40), "I/O error or file is corrupt"},
        {"wrong magic", CPackageWriter().addHead(0x596F6462, kAll, 0, "x").addEnd().bytes(),
         "File is corrupt - magic value mismatch in chunk head"},
        {"unknown tag", CPackageWriter().addChunk(CPackageWriter::tag("zzzz"), "mystery", "??").addEnd().bytes(),
         "Unknown tag 'zzzz', name 'mystery'"},
        {"data past the end", CPackageWriter().addHead(kPackageChunkMagic, kAll, 1000, "big").addBytes("abc").addEnd().bytes(),
         "I/O error or file is corrupt, at tag 'rall', name 'big'"},
        {"size back onto its own head", CPackageWriter().addHead(kPackageChunkMagic, kAll, 0xFFFFFFB4, "loop").addEnd().bytes(),
         "I/O error or file is corrupt, at tag 'rall', name 'loop'"},
        {"size that wraps", CPackageWriter().addHead(kPackageChunkMagic, kAll, 0xFFFFFFFF, "wrap").addEnd().bytes(),
         "I/O error or file is corrupt, at tag 'rall', name 'wrap'"},
    };
    for (const Case& c : cases) {
        int32_t result = 1;
        EXPECT_EQ(load(c.bytes, &result), c.error) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
    // The calls of all cases add up here. Only the first case has a sound chunk, and it is handled
    // before the missing end is noticed.
    const std::vector<SChunkCall> expected = {{"rall", "one", "abc", -1}};
    EXPECT_EQ(gCalls, expected) << "no handler sees a chunk that does not fit its file";
}

TEST_F(PackageTest, ClosedStreamIsAnError) {
    CInStreamMemory closed;
    char error[64] = "";
    EXPECT_EQ(loadPackageFromStream(&closed, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "I/O error or file is corrupt");
}

std::string gDebugText;

void collectDebug(const char* const text) {
    gDebugText += text;
}

class PackageFileTest : public PackageTest {
protected:
    // The base version has to be called by hand, or calls recorded by an earlier test would
    // remain.
    void SetUp() override {
        PackageTest::SetUp();
        gDebugText.clear();
        plat::ui::setDebugSink(collectDebug);
    }
    void TearDown() override { plat::ui::setDebugSink(nullptr); }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(PackageFileTest, LoadsFromThePackageFolder) {
    // folder.write makes the folder and an empty file and gives its path, which writeFile then
    // fills. The load below names neither the folder nor the same letter case, so both must be
    // supplied by the look-up.
    ASSERT_TRUE(CPackageWriter().addChunk(kAll, "skin.tex", "pixels").addEnd().writeFile(folder.write("Package/Win_Common.PKG", "")));
    EXPECT_EQ(loadPackage("win_common.pkg"), 1);
    EXPECT_EQ(gCalls, (std::vector<SChunkCall>{{"rall", "skin.tex", "pixels", -1}}));
    // The end chunk is logged like the others, although no handler is called for it.
    EXPECT_EQ(gDebugText,
              "Loading package 'win_common.pkg' {\n"
              "  Package tag 'rall' name 'skin.tex'\n"
              "  Package tag 'NoMo' name ''\n"
              "} Loaded package 'win_common.pkg' OK\n");
}

TEST_F(PackageFileTest, MissingPackageIsNoError) {
    // An absent file only returns 0, whereas a damaged one ends the process.
    EXPECT_EQ(loadPackage("absent.pkg"), 0);
    EXPECT_EQ(gDebugText, "Loading package 'absent.pkg' {\n} failed - no such file\n");
}

TEST_F(PackageFileTest, DamagedPackageIsFatal) {
    ASSERT_TRUE(CPackageWriter().addChunk(kAll, "one", "abc").writeFile(folder.write("package/bad.pkg", "")));
    // The exit happens in a child process, so the test itself goes on to the second package.
    EXPECT_EXIT(loadPackage("bad.pkg"), ::testing::ExitedWithCode(1), "Error loading bad.pkg: I/O error or file is corrupt");
    ASSERT_TRUE(CPackageWriter().addChunk(CPackageWriter::tag("what"), "x", "").addEnd().writeFile(folder.write("package/odd.pkg", "")));
    EXPECT_EXIT(loadPackage("odd.pkg"), ::testing::ExitedWithCode(1), "Error loading odd.pkg: Unknown tag 'what', name 'x'");
}

int ignoreChunk(uint32_t, const char*, CInStream*) {
    return 0;
}

TEST(PackageRegistryDeathTest, SeventeenthHandlerIsFatal) {
    const DeathTestFolder inFolder;
    // A fresh process, so that the registry starts empty.
    const ThreadsafeDeathTests threadsafe;
    // The pattern wants "sixteen registered" before the error, so an exit at one of the first
    // sixteen handlers would not pass.
    EXPECT_EXIT(
        {
            for (uint32_t i = 0; i < 16; ++i) {
                // The tags run from 0x41414141 to 0x41414150, so no two are the same.
                addPackageLoadHandler(0x41414141 + i, ignoreChunk);
            }
            std::fprintf(stderr, "sixteen registered\n");
            addPackageLoadHandler(0x42424242, ignoreChunk);
        },
        ::testing::ExitedWithCode(1), "sixteen registered.*addPackageLoadHandler - too many!");
}

}  // namespace
