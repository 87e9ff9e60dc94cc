// The game data writer: every file, archives and tables, reruns and stale files.
#include "TestFolder.h"
#include "engine/CPodFile.h"
#include "engine/podwriter.h"
#include "sound/sndmain.h"
#include "support/msglistwriter.h"
#include "tools/gamedata/gameDataWriter.h"
#include "tools/hud/hudart.h"
#include "tools/sound/CSoundWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A small table standing for the makers: a picture, an effect sound, a piece of music, the
// message list, and the writer's own derived rows.
struct STestMaker {
    int32_t version = 1;      // changes what the picture's maker draws
    size_t pictureSize = 64;  // bytes of the picture
    std::string failRow;      // this row's maker fails

    // Picks the output by the row's family. A result lists a path inside the game folder, the
    // archive that takes the file (empty for a loose file), the bytes, and a sample table row for
    // sounds. Failure is an error text with an empty list, and failRow is tested first so that a
    // row of any family can be made to fail.
    std::vector<SGeneratedFile> operator()(const SFixedName& row, const SGenOptions& options,
                                           std::string& error) const {
        if (row.name == failRow) {
            error = "the synthesizer broke";
            return {};
        }
        if (row.family == EDataFamily::menuArt) {
            // The version picks the fill letter: 1 gives 'b', 2 gives 'c' and 3 gives 'd'. The
            // tests tell by it which run wrote the picture.
            std::string bytes(pictureSize, static_cast<char>('a' + version));
            return {{joinPath(row), "", bytes, {}}};
        }
        if (row.family == EDataFamily::sound) {
            SWaveSpec wave;
            wave.data = pcm16Ramp(220);
            STableRow sample;
            sample.name = "ui-test";
            sample.length = 220;
            return {{"sound/ui-test.wav", "", makeWave(wave), sample}};
        }
        if (row.family == EDataFamily::music) {
            STableRow sample;
            sample.name = "music_test";
            sample.channels = 2;
            sample.rate = 44100;
            sample.cacheControl = 2;
            // Both forms share the sample name music_test but differ in extension and table
            // values, which lets a test switch the form between runs.
            if (options.encoder) {
                sample.type = 2;
                sample.length = 1152;
                sample.dataOffset = -1;
                return {{"sound/music_test.mp3", "", "stand-in for MPEG audio", sample}};
            }
            SWaveSpec wave;
            wave.channels = 2;
            wave.rate = 44100;
            wave.data = pcm16Ramp(200);
            // The length counts per channel: the ramp of 200 spread over two channels gives 100.
            sample.length = 100;
            return {{"sound/music_test.wav", "", makeWave(wave), sample}};
        }
        if (row.family == EDataFamily::text) {
            std::string list;
            buildMessageList(SMessageListHeader{}, {{"Play", "Play the game"}}, list);
            return {{"msglist.txt", "ENGLISH.POD", list, {}}};
        }
        // Derived rows would end up here and fail the run, so a run that succeeds shows that the
        // writer makes them without asking the maker.
        error = "no maker for " + row.name;
        return {};
    }

    static std::string joinPath(const SFixedName& row) { return row.folder + "/" + row.name; }
};

// Four rows for the test maker, followed by the derived rows of the real table, so the archives
// and sample tables are produced under their real names.
std::vector<SFixedName> testTable() {
    std::vector<SFixedName> rows = {
        {"art", "menu_overlay_title.tif", "", "core/game/menuPages.cpp: cacheMenuTextures", EDataFamily::menuArt, ""},
        {"sound", "ui-test.wav", "", "core/game/menuInput.cpp: playMenuSound", EDataFamily::sound, ""},
        {"sound", "music_test.wav", "", "core/game/soundMusic.cpp: playMusic", EDataFamily::music, ""},
        {"", "msglist.txt", "ENGLISH.POD", "core/game/main.cpp: initProgram", EDataFamily::text, ""},
    };
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::derived) {
            rows.push_back(row);
        }
    }
    return rows;
}

fs::file_time_type modified(const std::string& path) {
    return fs::last_write_time(path);
}

class GameDataWriterTest : public ::testing::Test {
protected:
    // Runs the writer with the fixture's current rows and maker; a test changes those between
    // calls to play a later build over the same folder. A failure is recorded without ending the
    // test, and the report is returned either way.
    SGameDataReport run(const SGenOptions& options = {}) {
        SGameDataReport report;
        std::string error;
        EXPECT_TRUE(writeGameData(game, rows, maker, options, report, error)) << error;
        return report;
    }

    std::string file(const std::string& relative) const { return game + "/" + relative; }

    TestFolder folder;
    // Built from folder, so it has to stay declared after it.
    std::string game = folder.file("game");
    std::vector<SFixedName> rows = testTable();
    STestMaker maker;
};

TEST_F(GameDataWriterTest, WritesEveryFileAndItsArchivesAndTables) {
    const SGameDataReport report = run();
    // The message list is not counted by itself because it goes into ENGLISH.POD, and the manifest
    // is not counted either.
    EXPECT_EQ(report.written, 7) << "picture, two sounds, two tables, two archives";
    EXPECT_TRUE(report.kept.empty());
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64, 'b'));
    EXPECT_TRUE(fileExists(file("sound/ui-test.wav")));
    EXPECT_TRUE(fileExists(file("sound/music_test.mp3")));
    EXPECT_FALSE(fileExists(file("sound/music_test.wav")));
    EXPECT_TRUE(fileExists(file(kGameDataManifest)));
    // The empty path stands for the game folder itself. No file with the suffix for unfinished
    // output may be left in any of the three places after a run.
    for (const std::string path : {"art", "sound", ""}) {
        for (const auto& entry : fs::directory_iterator(path.empty() ? game : file(path))) {
            EXPECT_EQ(entry.path().string().find(".vyxgamedata-new"), std::string::npos) << entry.path();
        }
    }
}

TEST_F(GameDataWriterTest, ArchivesMountThroughThePodReader) {
    run();
    // The archives are mounted by bare name, so the game folder must be the current directory.
    ScopedCurrentDir inGame(game);
    CPodFile language;
    char message[256] = {};
    ASSERT_EQ(language.mount("ENGLISH.POD", message, sizeof message), 1) << message;
    ASSERT_EQ(language.count, 1);
    const int32_t index = language.findEntry("msglist.txt");
    ASSERT_GE(index, 0);
    // The member is cut out of the raw archive bytes by the entry's offset and size, which checks
    // the written positions as well as the content.
    const std::string archive = readFile(file("ENGLISH.POD"));
    const SPodEntry& entry = language.entries[index];
    std::string expected;
    buildMessageList(SMessageListHeader{}, {{"Play", "Play the game"}}, expected);
    EXPECT_EQ(archive.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size)), expected);
    EXPECT_EQ(CPodFile::verify(language), 1) << "the archive's checksums hold";

    CPodFile voices;
    ASSERT_EQ(voices.mount("PCENGVOX.POD", message, sizeof message), 1) << "an empty voice archive mounts: " << message;
    EXPECT_EQ(voices.count, 0);
}

TEST_F(GameDataWriterTest, LanguageArchiveAlwaysHoldsAMessageList) {
    // With the text row gone no maker supplies a message list, so the one found below has to come
    // from the writer.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const SFixedName& row) { return row.family == EDataFamily::text; }),
               rows.end());
    run();
    ScopedCurrentDir inGame(game);
    CPodFile language;
    ASSERT_EQ(language.mount("ENGLISH.POD", nullptr, 0), 1);
    EXPECT_GE(language.findEntry("msglist.txt"), 0);
}

// The log sink is a plain function that receives only the text, so what it collects has to live
// outside the test.
std::string gSoundLog;
void collectSoundLog(const char* text) {
    gSoundLog += text;
}

TEST_F(GameDataWriterTest, SampleTablesLoadThroughTheSampleTableReader) {
    run();
    ScopedCurrentDir inGame(game);
    gSoundLog.clear();
    setSoundLogSink(collectSoundLog);
    // The tables outlast a single test, so they are emptied before loading, to make the count of 2
    // exact, and again at the end for the tests that follow.
    clearSampleTables();
    loadSampleTable("samplelist.txt");
    loadSampleTable("voxsamplelist.txt");
    setSoundLogSink(nullptr);
    EXPECT_EQ(gSoundLog.find("ERROR"), std::string::npos) << gSoundLog;
    EXPECT_EQ(gSoundLog.find("WARNING"), std::string::npos) << gSoundLog;
    ASSERT_EQ(getSampleTableCount(), 2);
    // The maker spelled the name in small letters; finding it in capitals shows that the lookup
    // ignores letter case.
    const SampleTableEntry* const music = findSampleTableEntry("MUSIC_TEST");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->type, 2) << "MPEG audio";
    EXPECT_EQ(music->channels, 2);
    ASSERT_NE(findSampleTableEntry("ui-test"), nullptr);
    // The test maker sets no rate for this sound, so 22050 comes from the defaults.
    EXPECT_EQ(findSampleTableEntry("ui-test")->rate, 22050);
    clearSampleTables();
}

TEST_F(GameDataWriterTest, SecondRunWritesNothing) {
    run();
    // Equal bytes alone would not reveal a rewrite, so the modification times are compared too.
    const auto pictureTime = modified(file("art/menu_overlay_title.tif"));
    const auto manifestTime = modified(file(kGameDataManifest));
    const std::string manifest = readFile(file(kGameDataManifest));
    const SGameDataReport again = run();
    EXPECT_EQ(again.written, 0);
    // The same seven files that the first run counts as written.
    EXPECT_EQ(again.unchanged, 7);
    EXPECT_EQ(again.removed, 0);
    EXPECT_EQ(modified(file("art/menu_overlay_title.tif")), pictureTime);
    EXPECT_EQ(modified(file(kGameDataManifest)), manifestTime);
    EXPECT_EQ(readFile(file(kGameDataManifest)), manifest);
}

// The report names every file of the table as it stands in the folder, whether written, already
// right or someone else's, so that a build can watch them; the list of own files is not one of them.
TEST_F(GameDataWriterTest, ReportsEveryFileOfTheTableInTheFolder) {
    // Differs from the table's name only in letter case, and its content is not the generator's.
    folder.write("game/Art/MENU_Overlay_Title.TIF", "the player's own picture");
    for (const char* const pass : {"first run: written and kept", "second run: unchanged and kept"}) {
        const SGameDataReport report = run();
        std::vector<std::string> inFolder;
        // The folder is walked after each run and its files, apart from the manifest, are compared
        // with the report. Both lists are sorted, so the order of the report does not matter.
        for (const auto& entry : fs::recursive_directory_iterator(game)) {
            const std::string path = fs::relative(entry.path(), game).generic_string();
            if (entry.is_regular_file() && path != kGameDataManifest) {
                inFolder.push_back(path);
            }
        }
        std::vector<std::string> reported = report.files;
        std::sort(inFolder.begin(), inFolder.end());
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported, inFolder) << pass;
        // A kept file is reported under the spelling it has in the folder, not the one in the
        // table.
        EXPECT_NE(std::find(reported.begin(), reported.end(), "Art/MENU_Overlay_Title.TIF"), reported.end()) << pass;
    }
}

TEST_F(GameDataWriterTest, RewritesItsOwnStaleFileAndRestoresARemovedOne) {
    run();
    // Only the picture depends on the version, so of the seven files just one is written again.
    maker.version = 2;
    SGameDataReport report = run();
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64, 'c'));
    // One loose file and one archive are deleted while the maker stays as it was, so exactly these
    // two must come back.
    fs::remove(file("sound/ui-test.wav"));
    fs::remove(file("PCENGVOX.POD"));
    report = run();
    EXPECT_EQ(report.written, 2);
    EXPECT_TRUE(fileExists(file("sound/ui-test.wav")));
    EXPECT_TRUE(fileExists(file("PCENGVOX.POD")));
    EXPECT_TRUE(report.kept.empty());
}

TEST_F(GameDataWriterTest, KeepsAUserReplacementThroughRunsAndChanges) {
    run();
    folder.write("game/art/menu_overlay_title.tif", "the player's own picture");
    // Version 1 repeats what the first run generated, while 2 and 3 make the generator's picture
    // change as well. The replacement has to survive both situations.
    for (int32_t version = 1; version <= 3; ++version) {
        maker.version = version;
        const SGameDataReport report = run();
        EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), "the player's own picture") << version;
        ASSERT_EQ(report.kept.size(), 1u) << version;
        EXPECT_EQ(report.kept[0], "art/menu_overlay_title.tif");
        EXPECT_EQ(report.written, 0) << version;
    }
    // Once the player takes his picture away, the generator's comes back.
    fs::remove(file("art/menu_overlay_title.tif"));
    // The loop left the maker at version 3, hence the letter 'd'.
    const SGameDataReport report = run();
    EXPECT_TRUE(report.kept.empty());
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64, 'd'));
}

TEST_F(GameDataWriterTest, KeepsAForeignFileFoundBeforeTheFirstRunAndAdoptsAnIdenticalOne) {
    folder.write("game/art/menu_overlay_title.tif", "made elsewhere");
    // Builds the same bytes as the test maker does for this sound: default wave settings and a
    // ramp of 220.
    folder.write("game/sound/ui-test.wav", [] {
        SWaveSpec wave;
        wave.data = pcm16Ramp(220);
        return makeWave(wave);
    }());
    SGameDataReport report = run();
    ASSERT_EQ(report.kept.size(), 1u);
    EXPECT_EQ(report.kept[0], "art/menu_overlay_title.tif");
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), "made elsewhere");
    EXPECT_EQ(report.unchanged, 1) << "the identical sound is taken as the generator's own";
    const std::string manifest = readFile(file(kGameDataManifest));
    // The leading space and the line break pin the path to the end of a manifest line. The foreign
    // picture must be missing from the manifest, since a listed file would count as the
    // generator's own.
    EXPECT_NE(manifest.find(" sound/ui-test.wav\n"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("menu_overlay_title"), std::string::npos) << manifest;
    report = run();
    EXPECT_EQ(report.kept.size(), 1u) << "still kept on the next run";
}

TEST_F(GameDataWriterTest, AReplacementNamedInOtherLetterCaseIsKept) {
    // The game finds "art\\menu_overlay_title.tif" in either spelling, the exact one first.
    folder.write("game/Art/MENU_Overlay_Title.TIF", "the player's own picture");
    SGameDataReport report = run();
    // The kept file is listed as it is spelled on disk, although the row asks for small letters.
    EXPECT_EQ(report.kept, std::vector<std::string>{"Art/MENU_Overlay_Title.TIF"});
    EXPECT_FALSE(fs::exists(file("art/menu_overlay_title.tif"))) << "the generator's would hide the player's";
    report = run();
    EXPECT_EQ(report.kept.size(), 1u);
    EXPECT_EQ(report.written, 0);
    // Another file of that folder goes into the player's spelling of it, where the game looks.
    rows.push_back({"art", "second.tif", "", "core/game/menuPages.cpp: cacheMenuTextures", EDataFamily::menuArt, ""});
    report = run();
    EXPECT_EQ(report.written, 1);
    EXPECT_TRUE(fileExists(file("Art/second.tif")));
    // On a file system that tells letter case apart, a second folder "art" would split the
    // pictures between two places.
    EXPECT_FALSE(fs::exists(file("art")));
    EXPECT_EQ(run().written, 0);
}

TEST_F(GameDataWriterTest, ReplacesThePlaceholdersOfEarlierBuilds) {
    // Earlier builds wrote flat placeholder pictures and copied the repository's credits.
    const std::string art = file("art");
    // The folder is made first, before the picture is written into it.
    fs::create_directories(art);
    char message[256] = {};
    ASSERT_TRUE(hudart::writePicture(hudart::menuPictures()[1], art.c_str(), message, sizeof message)) << message;
    // The picture is picked by index, so its name is checked: the test means something only if
    // this is the file that the table's row generates.
    ASSERT_EQ(hudart::menuPictures()[1].name, "menu_overlay_title.tif");
    // The credits the repository held then.
    const std::string earlierCredits = R"(/bVeltmoor
/
/iA game of the old town and its long nights
/
/bEngine
Renderers, the room streamer and the sound mixer
Models, skeletons and the bones that bend them
/
/bWorld
The streets, the rooftops and the docks
The lights that swing in the rain
/
/bMusic and sound
Footsteps, gunfire and the ringing of bells
/
/bTesting
Every key, every pad and every page
/
/bThanks
To everyone who played the first night through
/
/
/bThe end
)";
    folder.write("game/data/credits.txt", earlierCredits);
    // The row is given the picture family, so the test maker fills the credits with the same 64
    // letters as the picture, which the check below relies on.
    rows.push_back({"data", "credits.txt", "", "core/game/credits.cpp: CGame::rollCredits", EDataFamily::menuArt, ""});
    // The language archive they made held a message list of no entries.
    SPodWriterOptions archive;
    archive.comment = "Veltmoor English";
    const std::string earlierList =
        "// Message list: English (the keys are the English texts)\r\n0\r\n// Double-byte characters\r\n0\r\n"
        "// Font face\r\n\"Arial\"\r\n";
    folder.write("game/ENGLISH.POD", buildPodArchive(archive, {{"msglist.txt", earlierList, 0}}));
    const SGameDataReport report = run();
    EXPECT_TRUE(report.kept.empty());
    // The usual seven files plus the credits. Had a placeholder been taken for someone's work, it
    // would be in kept and this count would be lower.
    EXPECT_EQ(report.written, 8);
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64, 'b'));
    EXPECT_EQ(readFile(file("data/credits.txt")), std::string(64, 'b'));

    // A placeholder with one byte changed is someone's work.
    const std::string other = folder.file("other");
    fs::create_directories(other + "/art");
    ASSERT_TRUE(hudart::writePicture(hudart::menuPictures()[1], (other + "/art").c_str(), message, sizeof message));
    std::string changed = readFile(other + "/art/menu_overlay_title.tif");
    // Flips the lowest bit of the last byte, so the size stays the same and only the content tells
    // the file from the placeholder.
    changed.back() ^= 1;
    folder.write("other/art/menu_overlay_title.tif", changed);
    SGameDataReport otherReport;
    std::string error;
    ASSERT_TRUE(writeGameData(other, rows, maker, SGenOptions{}, otherReport, error)) << error;
    EXPECT_EQ(otherReport.kept, std::vector<std::string>{"art/menu_overlay_title.tif"});
}

TEST_F(GameDataWriterTest, MusicSwitchesFormWithoutLeavingTheOther) {
    run();
    ASSERT_TRUE(fileExists(file("sound/music_test.mp3")));
    SGenOptions wave;
    // Without the encoder the test maker returns the .wav form of the music.
    wave.encoder = false;
    SGameDataReport report = run(wave);
    EXPECT_TRUE(fileExists(file("sound/music_test.wav")));
    EXPECT_FALSE(fileExists(file("sound/music_test.mp3"))) << "a stale own file would be found instead";
    EXPECT_EQ(report.removed, 1);
    // The first number after the name is the sample's type: 1 here for the wave form, and 2 after
    // the switch back to MPEG audio. The table has to change together with the file.
    EXPECT_NE(readFile(file("sound/samplelist.txt")).find("\"music_test\"\n1 , 16 , 2 , 44100"), std::string::npos);
    // Default options turn the encoder on again, so this run makes the switch in the opposite
    // direction.
    report = run();
    EXPECT_TRUE(fileExists(file("sound/music_test.mp3")));
    EXPECT_FALSE(fileExists(file("sound/music_test.wav"))) << "the loader tries .wav first: it must go";
    EXPECT_NE(readFile(file("sound/samplelist.txt")).find("\"music_test\"\n2 , 16 , 2 , 44100"), std::string::npos);
}

TEST_F(GameDataWriterTest, RemovesOwnFilesOfARemovedRowButNotAChangedOne) {
    rows.push_back({"art", "old_name.tif", "", "core/game/menuPages.cpp: cacheMenuTextures", EDataFamily::menuArt, ""});
    rows.push_back({"art", "edited.tif", "", "core/game/menuPages.cpp: cacheMenuTextures", EDataFamily::menuArt, ""});
    run();
    folder.write("game/art/edited.tif", "edited by hand");
    // Drops the two rows added above, as if a later table no longer had these files. One of them
    // still holds the generated bytes and the other was edited.
    rows.resize(rows.size() - 2);
    const SGameDataReport report = run();
    EXPECT_FALSE(fileExists(file("art/old_name.tif")));
    EXPECT_EQ(readFile(file("art/edited.tif")), "edited by hand");
    EXPECT_EQ(report.removed, 1);
    // The edited file stays on disk but leaves the manifest, so from now on it belongs to the
    // player.
    EXPECT_EQ(readFile(file(kGameDataManifest)).find("edited.tif"), std::string::npos);
}

TEST_F(GameDataWriterTest, MakerFailureNamesTheRowAndWritesNothing) {
    maker.failRow = "ui-test.wav";
    SGameDataReport report;
    std::string error;
    EXPECT_FALSE(writeGameData(game, rows, maker, SGenOptions{}, report, error));
    EXPECT_NE(error.find("ui-test.wav"), std::string::npos) << error;
    EXPECT_NE(error.find("the synthesizer broke"), std::string::npos) << error;
    // The picture's row comes before the failing one, so its absence shows that nothing is written
    // until the makers have succeeded.
    EXPECT_FALSE(fs::exists(file("art/menu_overlay_title.tif")));
}

TEST_F(GameDataWriterTest, RefusesBadRowsOutput) {
    // The output a maker returns, and the part of the error message it must lead to.
    struct SCase {
        const char* what;
        SGeneratedFile file;
        const char* message;
    };
    const SCase cases[] = {
        {"a path leaving the folder", {"../outside.tif", "", "x", {}}, "not a path inside the game folder"},
        {"an absolute path", {"/tmp/x.tif", "", "x", {}}, "not a path inside the game folder"},
        {"the manifest's name", {kGameDataManifest, "", "x", {}}, "not a path inside the game folder"},
        {"a line break in a name", {"art/a\nb.tif", "", "x", {}}, "not a path inside the game folder"},
        {"an empty folder name", {"art//b.tif", "", "x", {}}, "not a path inside the game folder"},
        {"an archive outside the table", {"x.txt", "OTHER.POD", "x", {}}, "not an archive of the table"},
        {"a sample name with a folder", {"sound/a.wav", "", "x", STableRow{"sub/a"}}, "not a valid sample name"},
    };
    for (const SCase& c : cases) {
        // The first row calls the bad maker. The second puts a sample table into the run, which
        // the case with the bad sample name needs.
        const std::vector<SFixedName> one = {
            {"art", "x", "", "core/game/menuPages.cpp: cacheMenuTextures", EDataFamily::menuArt, ""},
            {"sound", "samplelist.txt", "", "core/game/sound.cpp: CSound::init", EDataFamily::derived, "sample table"}};
        // The lambda keeps its own copy of the output and returns it whatever row it is asked for.
        const SGeneratedFile made = c.file;
        const FFixedNameMaker bad = [made](const SFixedName&, const SGenOptions&, std::string&) {
            return std::vector<SGeneratedFile>{made};
        };
        SGameDataReport report;
        std::string error;
        EXPECT_FALSE(writeGameData(game, one, bad, SGenOptions{}, report, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // From the game folder, "../outside.tif" would land in the test's folder, one level up.
    EXPECT_FALSE(fs::exists(folder.file("outside.tif")));
}

TEST_F(GameDataWriterTest, AFolderBlockedByAFileFailsAndLeavesTheListConsistent) {
    // A regular file named sound stands where the sounds need a folder, so they cannot be written.
    folder.write("game/sound", "a file where a folder belongs");
    SGameDataReport report;
    std::string error;
    EXPECT_FALSE(writeGameData(game, rows, maker, SGenOptions{}, report, error));
    EXPECT_NE(error.find("sound"), std::string::npos) << error;
    // Clearing the obstacle and running again must complete the data without treating anything
    // from the failed run as foreign.
    fs::remove(file("sound"));
    report = run();
    EXPECT_TRUE(report.kept.empty()) << "files written before the failure are still known as own";
    EXPECT_TRUE(fileExists(file("sound/ui-test.wav")));
}

TEST_F(GameDataWriterTest, AFullDiskFailsKeepsThePreviousFileAndTheListConsistent) {
    run();
    maker.version = 2;
    // At 65536 bytes the new picture is over the limit of 16384 set below, so writing it has to
    // fail.
    maker.pictureSize = 64 * 1024;
    // A child whose files may not grow past 16 KB stands for a full disk.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when a file passes the limit. With it ignored,
        // the write fails with an error instead, which the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        SGameDataReport report;
        std::string error;
        const bool ok = writeGameData(game, rows, maker, SGenOptions{}, report, error);
        // The child's memory is separate from the parent's, so the message travels through a file;
        // it is short enough to stay within the limit.
        std::ofstream(folder.file("child-error.txt")) << error;
        // _exit leaves without running destructors or exit handlers, so the child does not clean
        // up the folder that the parent still uses. Code 3 stands for the expected failure.
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Rules out a child killed by a signal, for which the exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the run fails";
    const std::string error = readFile(folder.file("child-error.txt"));
    EXPECT_NE(error.find("cannot write art/menu_overlay_title.tif"), std::string::npos) << error;
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64, 'b')) << "the previous file stays";
    EXPECT_FALSE(fileExists(file("art/menu_overlay_title.tif.vyxgamedata-new")));

    // The parent has no limit and its maker still has version 2 and the large size, so the same
    // picture now goes through.
    const SGameDataReport report = run();
    EXPECT_TRUE(report.kept.empty()) << "nothing of ours looks foreign after the failed run";
    EXPECT_EQ(readFile(file("art/menu_overlay_title.tif")), std::string(64 * 1024, 'c'));
}

}  // namespace
