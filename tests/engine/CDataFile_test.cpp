// The data file: elements of every kind written and read back, raw blocks and nesting.
#include "TestFolder.h"
#include "engine/CDataFile.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/CVector.h"
#include "tools/datafile/datafilewriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Tags name the elements within a block, and a read finds its element by tag. The same tag may
// occur again in another block.
const uint32_t kInts = dataTag("ints");
const uint32_t kFloats = dataTag("flts");
const uint32_t kVectors = dataTag("vecs");
const uint32_t kText = dataTag("text");
const uint32_t kRaw = dataTag("raws");
const uint32_t kFlag = dataTag("flag");
const uint32_t kBlock = dataTag("blk1");
const uint32_t kInner = dataTag("blk2");

// The one message expected for both truncated and malformed files. The death tests match it as a
// pattern against the error output of the process.
constexpr const char* kCorrupt = "CDataFile::ioError - I/O error - or file is corrupt";

// The length is passed explicitly because the data holds zero bytes, at which a plain C string
// would end.
std::string bytesOf(const COutStreamMemory& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Writes a file into memory through the writer under test.
template <typename Body>
std::string writeFile(const Body& body) {
    // The bytes are taken only after close, since the root header holds the size of everything the
    // body wrote, which is not known when the file is opened.
    COutStreamMemory out;
    CDataFile file;
    EXPECT_EQ(file.openWrite(&out, 0), 1);
    body(file);
    file.close(1);
    return bytesOf(out);
}

// Reads a file from memory that must open.
class CReader {
public:
    // Copies the bytes, so a temporary may be passed in. mIn points into mBytes, which must
    // therefore be declared first, and file comes last so that it is destroyed while its stream
    // still exists.
    explicit CReader(const std::string& bytes) : mBytes(bytes), mIn(mBytes.data(), static_cast<int32_t>(mBytes.size())) {
        EXPECT_EQ(file.openRead(&mIn, 0), 1);
    }
    // The stream position, counted from the start of the root header; the first element's header
    // is at 8.
    int32_t tell() { return mIn.tell(); }

private:
    std::string mBytes;
    CInStreamMemory mIn;

public:
    CDataFile file;
};

TEST(CDataFile, OneIntArrayIsRootHeaderElementHeaderAndData) {
    const std::string bytes = writeFile([](CDataFile& file) {
        // The last value has four different bytes, so a wrong byte order would show up in the
        // comparison.
        int32_t values[3] = {1, -2, 0x01020304};
        EXPECT_EQ(file.ioInts(kInts, values, 3), 3);
    });
    EXPECT_EQ(bytes.size(), 8u + 8u + 4u * 3u);
    // The count is in words of four bytes: 2 for the element's header and 3 for the integers give
    // 5, stored low byte first. The explicit length 8 keeps the zero bytes in the expected string.
    EXPECT_EQ(bytes.substr(0, 8), std::string("data\x05\x00\x00\x80", 8)) << "0x80000000 | (2 + n)";
    EXPECT_EQ(bytes, dataFile(dataInts(kInts, {1, -2, 0x01020304})));
}

TEST(CDataFile, StringsAreStoredAsTheirTypesSay) {
    const std::string bytes = writeFile([](CDataFile& file) {
        char hello[] = "hello";
        // When writing, size 0 stores the whole text. A positive size is a buffer size that
        // includes the closing 0, so 4 keeps only "hel".
        EXPECT_EQ(file.ioString(kText, hello, 0), 5);
        EXPECT_EQ(file.ioString(dataTag("str4"), hello, 4), 3) << "at most size - 1 characters";
    });
    EXPECT_EQ(bytes, dataFile(dataText(kText, "hello") + dataString(dataTag("str4"), "hel", 4)));
    EXPECT_EQ(dataText(kText, "hello").size(), 16u) << "five characters and three zero bytes";

    CReader reader(bytes);
    char text[16];
    // A buffer of 3 takes two characters and the closing 0, and the result is the number of
    // characters stored. The same element can then be read again in full, since reading does not
    // use it up.
    EXPECT_EQ(reader.file.ioString(kText, text, 3), 2);
    EXPECT_STREQ(text, "he");
    EXPECT_EQ(reader.file.ioString(kText, text, sizeof(text)), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(reader.file.ioString(dataTag("str4"), text, sizeof(text)), 3);
    EXPECT_STREQ(text, "hel");
}

TEST(CDataFile, EveryKindOfElementComesBackInAnyOrder) {
    // Writes one element of each kind, with the block last. The block repeats the tag kInts with
    // only the second value, -7, so the reader can tell it from the root's array, which begins
    // with 7.
    const std::string bytes = writeFile([](CDataFile& file) {
        int32_t ints[2] = {7, -7};
        float floats[3] = {0.5f, -1.25f, 1e30f};
        CVector vectors[2];
        vectors[0].set(1, 2, 3);
        vectors[1].set(-4, 5.5f, 0);
        char text[] = "room";
        uint8_t raw[5] = {9, 8, 7, 6, 5};
        bool flag = true;
        file.ioInts(kInts, ints, 2);
        file.ioFloats(kFloats, floats, 3);
        file.ioVectors(kVectors, vectors, 2);
        file.ioString(kText, text, 0);
        file.ioBytes(kRaw, raw, 5);
        file.ioBool(kFlag, flag);
        EXPECT_EQ(file.openBlock(kBlock), 1);
        file.ioInts(kInts, ints + 1, 1);
        file.closeBlock();
    });
    CReader reader(bytes);
    CDataFile& file = reader.file;
    int32_t inner = 0;
    // When reading, openBlock returns the size of the content in bytes: 8 for the inner header and
    // 4 for one integer. The block was written last and is opened first, so the order of reading
    // is free.
    EXPECT_EQ(file.openBlock(kBlock), 12);
    EXPECT_EQ(file.ioInts(kInts, &inner, 1), 1);
    EXPECT_EQ(inner, -7) << "the block's own element, not the root's";
    file.closeBlock();
    bool flag = false;
    EXPECT_EQ(file.ioBool(kFlag, flag), 1);
    EXPECT_TRUE(flag);
    // The buffer is larger than the element; the result is the 5 bytes that were stored, not the 8
    // asked for.
    uint8_t raw[8] = {};
    EXPECT_EQ(file.ioBytes(kRaw, raw, 8), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 5), "\x09\x08\x07\x06\x05");
    char text[8];
    EXPECT_EQ(file.ioString(kText, text, 8), 4);
    EXPECT_STREQ(text, "room");
    CVector vectors[2];
    EXPECT_EQ(file.ioVectors(kVectors, vectors, 2), 2);
    // Exact comparison is right here, as the floats come back bit for bit without any conversion.
    EXPECT_EQ(vectors[1].y, 5.5f);
    EXPECT_EQ(vectors[0].z, 3.0f);
    float floats[3];
    EXPECT_EQ(file.ioFloats(kFloats, floats, 3), 3);
    EXPECT_EQ(floats[2], 1e30f);
    int32_t ints[2];
    EXPECT_EQ(file.ioInts(kInts, ints, 2), 2);
    EXPECT_EQ(ints[1], -7);
    // A tag that is not in the current block gives -1, which differs from a result of 0 elements.
    EXPECT_EQ(file.ioInts(dataTag("none"), ints, 2), -1);
}

TEST(CDataFile, OtherTypeLeavesTheStreamAtItsHeader) {
    CReader reader(dataFile(dataInts(kInts, {1, 2}) + dataFloats(kFloats, {1.0f})));
    float value = 0;
    // The tag is found, but its type does not match the call. The result is -1 and no data is
    // consumed, so the stream stays at the element's header, just behind the 8 bytes of the
    // root's.
    EXPECT_EQ(reader.file.ioFloats(kInts, &value, 1), -1);
    EXPECT_EQ(reader.tell(), 8) << "at the integers' header";
    EXPECT_EQ(reader.file.openBlock(kInts), -1);
    EXPECT_EQ(reader.tell(), 8);
    char text[4];
    EXPECT_EQ(reader.file.ioString(kInts, text, 4), -1);
    EXPECT_EQ(reader.file.ioBytes(kInts, text, 4), -1);
    EXPECT_EQ(reader.tell(), 8);
}

TEST(CDataFile, StoresWhatFitsAndSkipsTheRest) {
    CReader reader(dataFile(dataInts(kInts, {1, 2, 3, 4, 5}) + dataFloats(kFloats, {2.0f})));
    int32_t two[2] = {};
    // The result counts what was stored, not the five integers in the file. The stream still moves
    // over all 20 bytes of data; stopping after two would leave it in the middle of the element.
    EXPECT_EQ(reader.file.ioInts(kInts, two, 2), 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(reader.tell(), 8 + 8 + 20) << "at the next element";
    float value = 0;
    EXPECT_EQ(reader.file.ioFloats(kFloats, &value, 1), 1);
    EXPECT_EQ(value, 2.0f);
}

TEST(CDataFile, RawBlocksPassBytesThroughTheStream) {
    const std::string bytes = writeFile([](CDataFile& file) {
        // Between openRawBlock and closeBlock the caller writes straight to the stream, and
        // closing settles the size from what was written. The calls refused with -1 leave no bytes
        // behind, as the comparison below shows, and a refused openBlock needs no closeBlock of
        // its own.
        EXPECT_EQ(file.openRawBlock(kRaw), 1);
        file.getOutStream()->write("abcdefg", 7);
        int32_t value = 1;
        EXPECT_EQ(file.ioInts(kInts, &value, 1), -1) << "no elements inside raw data";
        EXPECT_EQ(file.openBlock(kBlock), -1);
        file.closeBlock();
    });
    EXPECT_EQ(bytes, dataFile(dataRaw(kRaw, "abcdefg")));
    CReader reader(bytes);
    // The size comes back in bytes, 7, unlike the sizes of ordinary blocks, which are kept in
    // words.
    EXPECT_EQ(reader.file.openRawBlock(kRaw), 7);
    char data[8] = {};
    EXPECT_EQ(reader.file.getInStream()->read(data, 7), 7);
    EXPECT_STREQ(data, "abcdefg");
    EXPECT_EQ(reader.file.openBlock(kBlock), -1);
    reader.file.closeBlock();
    // Closing leaves the stream at the end of the block, which here is also the end of the file.
    EXPECT_EQ(reader.tell(), static_cast<int32_t>(bytes.size()));
}

TEST(CDataFile, BlocksNestAndCloseTheirSizes) {
    const std::string bytes = writeFile([](CDataFile& file) {
        // Closing the inner block before the outer one lets each size cover what lies inside it: 8
        // + 4 = 12 bytes for the inner block and 8 + 12 = 20 for the outer.
        file.openBlock(kBlock);
        file.openBlock(kInner);
        int32_t value = 5;
        file.ioInts(kInts, &value, 1);
        file.closeBlock();
        file.closeBlock();
    });
    EXPECT_EQ(bytes, dataFile(dataBlock(kBlock, dataBlock(kInner, dataInts(kInts, {5})))));
    CReader reader(bytes);
    // The inner block is in the file but not directly in the root, and the search does not
    // descend. It is found once its parent is open.
    EXPECT_EQ(reader.file.openBlock(kInner), -1) << "only the current block is searched";
    EXPECT_EQ(reader.file.openBlock(kBlock), 20);
    EXPECT_EQ(reader.file.openBlock(kInner), 12);
    int32_t value = 0;
    EXPECT_EQ(reader.file.ioInts(kInts, &value, 1), 1);
    EXPECT_EQ(value, 5);
}

TEST(CDataFile, ModesAndStreams) {
    CDataFile file;
    EXPECT_FALSE(file.isReading());
    EXPECT_FALSE(file.isWriting());
    // Each getter gives a stream only in its own mode and nullptr otherwise, so closing the file
    // also lets go of the stream it was given.
    EXPECT_EQ(file.getInStream(), nullptr);
    COutStreamMemory out;
    file.openWrite(&out, 0);
    EXPECT_TRUE(file.isWriting());
    EXPECT_EQ(file.getOutStream(), &out);
    EXPECT_EQ(file.getInStream(), nullptr);
    file.close(1);
    EXPECT_FALSE(file.isWriting());
    EXPECT_EQ(file.getOutStream(), nullptr);
}

TEST(CDataFile, RootThatIsNoBlockDoesNotOpen) {
    // The root has the right tag but the type of an integer array. That makes openRead return 0,
    // whereas a root tag that is missing altogether ends the process.
    const std::string bytes = dataInts(dataTag("data"), {1});
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    CDataFile file;
    EXPECT_EQ(file.openRead(&in, 0), 0);
    EXPECT_FALSE(file.isReading());
}

TEST(CDataFile, ReadsAndWritesFiles) {
    TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    CDataFile file;
    // The folder Saves does not exist yet and is created by the call. The last argument decides
    // about failure: 0 returns 0, while 1 ends the process with a message.
    ASSERT_EQ(file.openWrite("Saves", "level.dat", 1), 1);
    int32_t values[2] = {3, 4};
    file.ioInts(kInts, values, 2);
    file.close(1);
    EXPECT_EQ(readFile(folder.file("Saves/level.dat")), dataFile(dataInts(kInts, {3, 4})));

    // Folder and file are found although the case of their names differs from what was written.
    ASSERT_EQ(file.openRead("saves", "LEVEL.DAT", 1), 1);
    int32_t back[2] = {};
    EXPECT_EQ(file.ioInts(kInts, back, 2), 2);
    EXPECT_EQ(back[1], 4);
    file.close(0);
    // The path may also be given as one string with a backslash between folder and file.
    ASSERT_EQ(file.openRead("saves\\level.dat", 1), 1);
    EXPECT_EQ(file.ioInts(kInts, back, 2), 2);

    EXPECT_EQ(file.openRead("saves", "missing.dat", 0), 0);
    EXPECT_EQ(file.openRead("saves\\missing.dat", 0), 0);
    // A plain file takes the folder's name, so the folder cannot be created and opening for
    // writing must fail.
    folder.write("blocked", "a file where a folder would go");
    EXPECT_EQ(file.openWrite("blocked", "x.dat", 0), 0);
    // Four backslashes in the source are two in the pattern, which match the single one in the
    // message.
    EXPECT_EXIT(file.openRead("saves", "missing.dat", 1), ::testing::ExitedWithCode(1), "Can't open saves\\\\missing.dat");
    EXPECT_EXIT(file.openWrite("blocked", "x.dat", 1), ::testing::ExitedWithCode(1), "Can't create blocked\\\\x.dat");
}

TEST(CDataFile, Helpers) {
    struct Case {
        uint32_t word;
        int32_t size;
    };
    // The size is in bytes, but the unit of the count depends on the type: 0x80000003 is 3 words,
    // so 12, 0x40000007 is 7 bytes, and 0x10000002 is 2 vectors of three floats, so 24. For type
    // 13 the size is not the count: 0xA003 gives 3. An unknown type gives -1.
    for (const Case& c : {Case{0x80000003, 12}, Case{0x40000007, 7}, Case{0x00000005, 5}, Case{0x01000002, 8},
                          Case{0x04000002, 8}, Case{0x0C000009, 9}, Case{0x0D00A003, 3}, Case{0x10000002, 24},
                          Case{0x02000001, -1}, Case{0x3F000001, -1}}) {
        EXPECT_EQ(CDataFile::elementSize(c.word), c.size) << std::hex << c.word;
    }
    EXPECT_EQ(CDataFile::typeOf(0x0D00A003), 13);
    EXPECT_EQ(CDataFile::countOf(0x0D00A003), 0xA003);
    // Rounds up to a multiple of 4 and leaves exact multiples, 0 among them, as they are.
    EXPECT_EQ(roundUp4(0), 0);
    EXPECT_EQ(roundUp4(5), 8);
    EXPECT_EQ(roundUp4(8), 8);
    // The swap changes its argument in place and also returns the new value, so both are checked.
    uint16_t half = 0x1234;
    EXPECT_EQ(swapBytes16(half), 0x3412);
    EXPECT_EQ(half, 0x3412);
    uint32_t word = 0x12345678;
    EXPECT_EQ(swapBytes32(word), 0x78563412u);
    EXPECT_EQ(word, 0x78563412u);
}

TEST(CDataFileDeathTest, MisuseIsFatal) {
    const DeathTestFolder inFolder;
    // EXPECT_EXIT runs the statement in a process of its own, which must end with code 1 and the
    // given message. The root is open already, so eight more blocks ask for nine levels.
    EXPECT_EXIT(writeFile([](CDataFile& file) {
                    for (int i = 0; i < 8; ++i) {
                        file.openBlock(kBlock);
                    }
                }),
                ::testing::ExitedWithCode(1), "CDataFile::openBlock - stack full");
    // The body returns with its block still open, and the close in writeFile must refuse to finish
    // such a file.
    EXPECT_EXIT(writeFile([](CDataFile& file) { file.openBlock(kBlock); }), ::testing::ExitedWithCode(1),
                "CDataFile::close - you left blocks open");
    // The body has opened nothing itself, so two closes go beyond even the root block.
    EXPECT_EXIT(writeFile([](CDataFile& file) {
                    file.closeBlock();
                    file.closeBlock();
                }),
                ::testing::ExitedWithCode(1), "CDataFile::closeBlock - stack empty");
    EXPECT_EXIT(writeFile([](CDataFile& file) { file.openBlock(0); }), ::testing::ExitedWithCode(1),
                "CDataFile::openBlock - 0 is a reserved tag.");
    EXPECT_EXIT(writeFile([](CDataFile& file) {
                    char text[] = "x";
                    // The limit applies to the buffer size passed in, not to the text, which is a
                    // single character here. 4096 is the first size refused.
                    file.ioString(kText, text, 4096);
                }),
                ::testing::ExitedWithCode(1), "CDataFile::ioString - a buffer of 4096 characters is above 4095");
    // One byte already written puts the stream at offset 1, while a data file has to begin at 0.
    EXPECT_EXIT(
        {
            COutStreamMemory out;
            out.putChar(0);
            CDataFile file;
            file.openWrite(&out, 0);
        },
        ::testing::ExitedWithCode(1), "CDataFile::openWrite - must start at offset 0");
    // Size 0 means the whole text only when writing. A read needs a real buffer size, because that
    // bounds what is stored.
    EXPECT_EXIT(
        {
            CReader reader(dataFile(dataText(kText, "abc")));
            char text[4];
            reader.file.ioString(kText, text, 0);
        },
        ::testing::ExitedWithCode(1), "CDataFile::ioString - the buffer size must be positive, not 0");
}

TEST(CDataFileDeathTest, NinthNestedBlockIsFatalWhenReading) {
    const DeathTestFolder inFolder;
    std::string nested = dataInts(kInts, {1});
    // Wraps the integer from the inside out, giving eight nested blocks of the same tag within the
    // root.
    for (int i = 0; i < 8; ++i) {
        nested = dataBlock(kBlock, nested);
    }
    // The loop would end normally if openBlock ever returned -1. The statement would then finish
    // without exiting and the test would fail, so a full stack must not be reported as a missing
    // block.
    EXPECT_EXIT(
        {
            CReader reader(dataFile(nested));
            while (reader.file.openBlock(kBlock) >= 0) {
            }
        },
        ::testing::ExitedWithCode(1), "CDataFile::openBlock - stack full");
}

TEST(CDataFileDeathTest, CorruptFilesAreFatal) {
    const DeathTestFolder inFolder;
    // A valid element placed behind a bad one: asking for kInts forces the search to step over the
    // bad header, where the damage has to be noticed.
    const std::string good = dataInts(kInts, {1});
    struct Case {
        const char* what;
        std::string bytes;
        // The tag to look for. It is 0 where openRead itself must already end the process: had the
        // file opened, openBlock(0) would exit with its message about the reserved tag and the
        // case would fail.
        uint32_t wanted;
        const char* message;
    };
    // Some sizes by number: 0x01000009 announces nine floats, 36 bytes, where 4 follow. A cut at
    // 12 leaves 4 of the 8 bytes of an element's header. The root with 3 words announces 12 bytes
    // but gets 10. Four stray bytes are too few for another header.
    const Case cases[] = {
        {"unknown type", dataFile(dataElement(kFloats, 0x02000001, "abcd") + good), kInts, kCorrupt},
        {"element longer than its block", dataFile(dataElement(kFloats, 0x01000009, "abcd")), kInts, kCorrupt},
        {"block with bit 29", dataFile(dataElement(kBlock, 0xA0000001, "abcd") + good), kInts, kCorrupt},
        {"cut inside a header", dataFile(good).substr(0, 12), kInts, kCorrupt},
        {"cut inside the data", dataElement(dataTag("data"), 0x80000003, "") + good.substr(0, 10), kInts, kCorrupt},
        {"root tag missing", good + dataInts(kFloats, {2}), 0, kCorrupt},
        {"four stray bytes end the block", dataFile(good + "abcd"), kFloats, kCorrupt},
        {"empty file", "", 0, kCorrupt},
        {"block too big", dataFile(dataElement(kBlock, 0xC0000001, "abcd")), kBlock, "CDataFile::openBlock - block is too big"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                CInStreamMemory in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
                CDataFile file;
                if (file.openRead(&in, 0) == 1) {
                    int32_t value = 0;
                    // One tag is tried both as a block and as integers, so a single body serves
                    // every case. If neither call ends the process, the exit with code 0 that
                    // follows makes the expectation fail.
                    file.openBlock(c.wanted);
                    file.ioInts(c.wanted, &value, 1);
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

}  // namespace
