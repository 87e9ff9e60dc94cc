/*
 * Feeds seed files to two fuzz programs, one for archives and one for settings, and expects each
 * to exit with code 0. A test fills a temporary folder with well-formed and odd inputs, then
 * passes its path as the corpus. The targets run as separate processes, so a crash there shows up
 * as a failed exit code with the captured output and does not end the test program.
 */
#include "GameData.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fuzz targets are built apart into <build>/fuzzarchive, beside the game folder.
std::string fuzzTarget(const std::string& name) {
    return std::string(VYX_GAME_DIR) + "/../fuzzarchive/" + name;
}

// Seconds each target runs under the fuzzing engine; plain drivers run their fixed mutations.
constexpr const char* kFuzzTime = "-max_total_time=5";

// The fixed seed keeps the engine's random choices the same from run to run. A single input may
// take 10 seconds and the process 2048 MB.
void expectCleanRun(const std::string& target, const TestFolder& corpus) {
    ASSERT_TRUE(fileExists(fuzzTarget(target))) << fuzzTarget(target) << " was not built";
    const ProgramRun run = runProgram({fuzzTarget(target), kFuzzTime, "-seed=1", "-timeout=10", "-rss_limit_mb=2048",
                                       "-print_final_stats=0", corpus.path()},
                                      {}, corpus.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(ArchiveFuzzers, ArchiveReaderRunsClean) {
    TestFolder corpus;
    const std::vector<SPodWriterMember> members = {
        {"art\\rock.tga", "rock texels", 100}, {"msglist.txt", "x\n0\n", 200}, {"Models\\A.SMB", "", 300}};
    // Each layout gives two seeds, one with three members and one with none, named by the layout's
    // number so that they don't overwrite each other.
    for (const EPodLayout layout : {EPodLayout::Version1, EPodLayout::Pod2, EPodLayout::Pod3, EPodLayout::Epd}) {
        SPodWriterOptions options;
        options.layout = layout;
        options.comment = "seed";
        options.auditRecords = {"audit"};
        options.dependencies.resize(1);
        options.dependencies[0].order = -1;
        options.dependencies[0].required = 1;
        std::snprintf(options.dependencies[0].path, sizeof(options.dependencies[0].path), "input.pod");
        corpus.write("layout" + std::to_string(static_cast<int>(layout)), buildPodArchive(options, members));
        corpus.write("empty" + std::to_string(static_cast<int>(layout)), buildPodArchive(options, {}));
    }
    expectCleanRun("pod_fuzz", corpus);
}

TEST(ArchiveFuzzers, SettingsParserRunsClean) {
    TestFolder corpus;
    corpus.write("main", "[Graphics]\r\ngamePIXX=640\r\ngameBrightness=0.5\r\nrendererDLLPath=vyxgl.dll\r\n"
                         "[Control]\r\nkeyButton3=57\r\n[game]\r\nlanguage=DE\r\n");
    // Covers a space before a section, a key without '=', a value without a key, a repeated
    // section, a doubled '=' and a last line without a line break.
    corpus.write("odd", " [A]\nkey\n=value\n[A]\nkey==x\r\n[B]");
    corpus.write("empty", "");
    expectCleanRun("ini_fuzz", corpus);
}

}  // namespace
