/*
 * Builds seed inputs for three fuzz programs, covering LZW streams, packages and data files, and
 * expects each program to exit with code 0. The seeds come from the project's own compressor and
 * writers, so the fuzzer starts from well-formed input that reaches deep into the readers. Each
 * test owns a temporary corpus folder, fills it and hands it to the shared runner, which starts
 * the target as a separate process.
 */
#include "TestFolder.h"
#include "support/CInStreamMemory.h"
#include "support/CLZWCompress.h"
#include "support/COutStreamMemory.h"
#include "tools/datafile/datafilewriter.h"
#include "tools/package/CPackageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fuzz targets are built apart into <build>/fuzz, beside the game folder.
std::string fuzzTarget(const std::string& name) {
    return std::string(VYX_GAME_DIR) + "/../fuzz/" + name;
}

// Seconds each target runs under the fuzzing engine; plain drivers run their fixed mutations.
constexpr const char* kFuzzTime = "-max_total_time=5";

void expectCleanRun(const std::string& target, const TestFolder& corpus) {
    ASSERT_TRUE(fileExists(fuzzTarget(target))) << fuzzTarget(target) << " was not built";
    // An input that fails is kept beside the targets.
    const ProgramRun run = runProgram({fuzzTarget(target), kFuzzTime, "-seed=1", "-timeout=10", "-rss_limit_mb=2048",
                                       "-artifact_prefix=" + fuzzTarget(target + "-"), corpus.path()},
                                      {}, corpus.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The numbers repeat every 13 lines, so 40 lines hold long repeated strings for the compressor to
// find.
std::string sampleText(const int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "the room " + std::to_string(i % 13) + " behind the portal\n";
    }
    return text;
}

// The order is reset, process, finish; the bytes are taken only after finish. The result is built
// with an explicit length because compressed data may contain zero bytes.
std::string compressed(const std::string& text, const int32_t capacity, const int32_t literalWidth) {
    CLZWCompress compress(capacity, literalWidth);
    compress.reset();
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    COutStreamMemory out;
    compress.process(in, out);
    compress.finish(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

TEST(FormatFuzzers, LzwExpanderRunsClean) {
    TestFolder corpus;
    // Input: literal width - 1, capacity step, split point, then the stream.
    const std::string text = sampleText(40);
    // The header must agree with the compressor's settings: 0x07 means 8-bit literals, and step
    // 0x40 means a capacity of 256 + 64 * 61 = 4160. The split point is 16.
    corpus.write("text8", std::string("\x07\x40\x10", 3) + compressed(text, 256 + 0x40 * 61, 8));
    // Step 0 gives a capacity of 256, just the number of 8-bit literals. The explicit length 3
    // matters here, since the string would otherwise end at the zero byte.
    corpus.write("small8", std::string("\x07\x00\x05", 3) + compressed(text, 256, 8));
    // The sample text is plain ASCII, so its characters fit 7-bit literals. The capacity is 128 +
    // 16 * 61 = 1104.
    corpus.write("text7", std::string("\x06\x10\x33", 3) + compressed(text, 128 + 0x10 * 61, 7));
    // A long run of one letter makes LZW use a code in the same step that defines it, a special
    // case for an expander.
    corpus.write("run", std::string("\x07\x20\x01", 3) + compressed(std::string(2000, 'a'), 256 + 0x20 * 61, 8));
    expectCleanRun("lzw_fuzz", corpus);
}

TEST(FormatFuzzers, PackageReaderRunsClean) {
    TestFolder corpus;
    corpus.write("all", CPackageWriter()
                            .addChunk(CPackageWriter::tag("1tex"), "wall.tex", "texture bytes")
                            .addChunk(CPackageWriter::tag("_smf"), "door.smb", std::string(100, 'm'))
                            .addChunk(CPackageWriter::tag("_skl"), "kessa.skb", "bones")
                            .addChunk(CPackageWriter::tag("smpl"), "step.wav", "RIFF")
                            .addEnd()
                            .bytes());
    corpus.write("end", CPackageWriter().addEnd().bytes());
    // A chunk with a tag unlike those above and no content, followed by a proper end.
    corpus.write("unknown", CPackageWriter().addChunk(CPackageWriter::tag("zzzz"), "z", "").addEnd().bytes());
    expectCleanRun("package_fuzz", corpus);
}

TEST(FormatFuzzers, DataFileReaderRunsClean) {
    TestFolder corpus;
    const std::string leaves = dataInts(dataTag("ints"), {1, 2, 3}) + dataFloats(dataTag("flts"), {0.5f}) +
                               dataVectors(dataTag("vecs"), {{1, 2, 3}}) + dataText(dataTag("text"), "hello") +
                               dataString(dataTag("strs"), "abc", 8) + dataRaw(dataTag("raws"), "raw bytes");
    corpus.write("leaves", dataFile(leaves));
    // A block within a block, with leaves at each level and again after the outer block closes.
    corpus.write("nested", dataFile(dataBlock(dataTag("blk1"), leaves + dataBlock(dataTag("blk2"), leaves)) + leaves));
    std::string deep = leaves;
    // Wraps the leaves eight times with alternating tags; the innermost block is blk1 and the
    // outermost blk2.
    for (int i = 0; i < 8; ++i) {
        deep = dataBlock(dataTag(i % 2 == 0 ? "blk1" : "blk2"), deep);
    }
    corpus.write("deep", dataFile(deep));
    expectCleanRun("datafile_fuzz", corpus);
}

}  // namespace
