// The game's sounds: every row audible, families, footsteps, seamless loops and the synthesiser.
#include "tools/gamedata/gameData.h"
#include "TestPaths.h"
#include "tools/gamedata/sounds.h"
#include "tools/gamedata/synth.h"

#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "PlayableSamples.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Checks the generated game sounds at three levels: the bytes and table rows as made, the same
// files played through the project's own sound code, and the synthesizer's building blocks on
// short signals. madeSounds() renders the sound rows once and shares them, so the tests read one
// set and must not change it. The text helpers read the source tree under VYX_SOURCE_DIR, which
// ties loader names and sound strings to the code that uses them. The PlayedSounds fixture writes
// the waves and their sample table into a test folder, resets the sound code and loads the table
// before a test plays anything.
struct SMadeRow {
    SFixedName row;
    SGeneratedFile file;
};

// Every sound row made once with the full-length options, as the build makes them.
const std::vector<SMadeRow>& madeSounds() {
    // A function-local static runs the lambda on the first call only, so the rendering is paid for
    // once per process. A failed EXPECT inside it is therefore reported under whichever test
    // happens to call first.
    static const std::vector<SMadeRow> made = [] {
        std::vector<SMadeRow> out;
        for (const SFixedName& row : fixedNames()) {
            if (row.family != EDataFamily::sound) {
                continue;
            }
            std::string error;
            std::vector<SGeneratedFile> files = makeFixedName(row, SGenOptions{}, error);
            EXPECT_EQ(files.size(), 1u) << row.name << ": " << error;
            // A row that did not give exactly one file is reported above and left out, so the
            // tests that loop over the result can use its file without checking again.
            if (files.size() == 1) {
                out.push_back({row, files[0]});
            }
        }
        return out;
    }();
    return made;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 127 could become.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](const unsigned char c) { return std::tolower(c); });
    return text;
}

// Reads one 16-bit little-endian sample after the 44-byte header. Frame 10 starts at byte 44 + 20
// = 64, and the bytes 01 80 give 0x8001, or -32767. There is no range check, so the frame must be
// below frameCount(). The uint8_t casts stop a low byte of 0x80 or more from sign-extending over
// the high byte.
int16_t pcmAt(const std::string& wave, const size_t frame) {
    const size_t at = 44 + frame * 2;
    return static_cast<int16_t>(static_cast<uint8_t>(wave[at]) | (static_cast<uint8_t>(wave[at + 1]) << 8));
}

// Counts two bytes to a frame, so it holds for 16-bit mono only: 1044 bytes are 500 frames.
// Without the size test, a string shorter than the header would wrap the unsigned subtraction to a
// huge count.
size_t frameCount(const std::string& wave) {
    return wave.size() >= 44 ? (wave.size() - 44) / 2 : 0;
}

// Whether a loop joins without a click: the jump from its last sample to its first is no bigger
// than the signal's ordinary steps.
bool loopsSmoothly(const std::string& wave) {
    // The mean step is taken over frames - 1 differences, so the wave needs at least two frames.
    const size_t frames = frameCount(wave);
    double step = 0.0;
    for (size_t i = 1; i < frames; ++i) {
        step += std::abs(pcmAt(wave, i) - pcmAt(wave, i - 1));
    }
    step /= static_cast<double>(frames - 1);
    // The limit scales with the signal: a mean step of 50 allows a jump of 4 * 50 + 64 = 264. The
    // fixed 64 keeps a very smooth loop, whose mean step is near zero, from failing over a jump of
    // a few levels.
    return std::abs(pcmAt(wave, 0) - pcmAt(wave, frames - 1)) <= 4.0 * step + 64.0;
}

// A file that cannot be opened gives an empty string and no error, so callers have to check for
// that themselves.
std::string sourceText(const std::string& relative) {
    std::ifstream in(std::string(VYX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The category words of the enemies' speech, read from the speech player's own table.
std::vector<std::string> speechCategoryWords() {
    const std::string text = sourceText("core/characters/enemySpeech.cpp");
    const size_t start = text.find("kCategoryWords[] = {");
    const size_t end = text.find("};", start);
    std::vector<std::string> words;
    // Gives an empty list when the table's opening text or its end is not found. The caller
    // compares the number of words, so a renamed table shows up there as a failure.
    if (start == std::string::npos || end == std::string::npos) {
        return words;
    }
    const std::string block = text.substr(start, end - start);
    // The iterators keep a pointer to the regex and positions inside the block, so both must be
    // named variables that outlive the loop; a temporary would leave them dangling.
    const std::regex quoted("\"([A-Za-z]+)\"");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), quoted); it != std::sregex_iterator(); ++it) {
        words.push_back((*it)[1]);
    }
    return words;
}

// The log sink is a plain function without a context argument, so the text it receives is gathered
// in a global. The tests clear it when they want the messages of one sound only, and print it when
// a check fails.
std::string gLog;

void collect(const char* text) {
    gLog += text;
}

// ---------------------------------------------------------------------------------------------

TEST(GameDataSounds, EveryRowIsAnAudibleMonoWaveWithItsTableRow) {
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_GT(madeSounds().size(), 300u);
    std::set<std::string> names;
    for (const SMadeRow& made : madeSounds()) {
        const SFixedName& row = made.row;
        const SGeneratedFile& file = made.file;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.folder, "sound");
        EXPECT_TRUE(row.archive.empty()) << "sounds stay loose so that a user's file can replace them";
        EXPECT_EQ(file.path, "sound/" + row.name);
        EXPECT_EQ(row.name.find_first_of("?!%*"), std::string::npos) << "a pattern left unexpanded";
        // Names are compared in lower case, so two rows that differ only in case count as
        // duplicates; on a case-insensitive file system one would overwrite the other.
        EXPECT_TRUE(names.insert(lower(row.name)).second) << "made twice";
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(file.sample.has_value());
        const STableRow& sample = *file.sample;
        EXPECT_EQ(lower(sample.name + ".wav"), lower(row.name));
        EXPECT_EQ(sample.type, 1);
        EXPECT_EQ(sample.bits, 16);
        EXPECT_EQ(sample.channels, 1) << "played in 3D, so mono";
        EXPECT_EQ(sample.rate, 22050);
        EXPECT_EQ(sample.dataOffset, 44);
        EXPECT_LT(sample.name.size(), 64u);
        // The table's length is in frames, not bytes: a file of 1044 bytes has to say 500.
        EXPECT_EQ(static_cast<size_t>(sample.length), frameCount(file.bytes));
        EXPECT_GT(sample.length, 0);
        // Together the three checks demand 0.1 <= minDist <= refDist < maxDist.
        EXPECT_GE(sample.minDist, 0.1f);
        EXPECT_LE(sample.minDist, sample.refDist);
        EXPECT_LT(sample.refDist, sample.maxDist);
        // The peak is held in 32 bits because the magnitude of -32768 does not fit in an int16_t.
        // The threshold of 8000 is about a quarter of full scale.
        int32_t peak = 0;
        for (size_t i = 0; i < frameCount(file.bytes); ++i) {
            peak = std::max(peak, std::abs(static_cast<int32_t>(pcmAt(file.bytes, i))));
        }
        EXPECT_GT(peak, 8000) << "too quiet to hear";
    }
}

// Splits a loader such as "core/game/sound.cpp: playString" at the first ": " into a path and a
// function, then looks for the text "playString(" in that source. The match is purely textual, so
// renaming or moving a function means updating the rows that name it.
TEST(GameDataSounds, LoadersNameFunctionsOfTheCode) {
    std::map<std::string, std::string> sources;
    for (const SMadeRow& made : madeSounds()) {
        const std::string& loader = made.row.loader;
        const size_t colon = loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << made.row.name << ": '" << loader << "' is not 'file: function'";
        const std::string path = loader.substr(0, colon);
        std::string function = loader.substr(colon + 2);
        // Drops any class or namespace in front by cutting after the last "::", so "A::B::run" is
        // searched for as "run(", which also matches a definition inside the class body.
        if (const size_t scope = function.rfind("::"); scope != std::string::npos) {
            function = function.substr(scope + 2);
        }
        // Keeps the text by path, so rows that share a source file read it from disk once.
        if (sources.count(path) == 0) {
            sources[path] = sourceText(path);
        }
        ASSERT_FALSE(sources[path].empty()) << made.row.name << ": no source file " << path;
        EXPECT_NE(sources[path].find(function + "("), std::string::npos)
            << made.row.name << ": " << path << " has no function " << function;
    }
}

TEST(GameDataSounds, SmallRunOnlyShortensTheLongSounds) {
    SGenOptions small;
    small.small = true;
    // Makes each row again with the small option and compares it with the shared full-length
    // version: the length may shrink or stay equal, and the loop setting may not change.
    for (const SMadeRow& made : madeSounds()) {
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(made.row, small, error);
        ASSERT_EQ(files.size(), 1u) << made.row.name << ": " << error;
        const STableRow& full = *made.file.sample;
        const STableRow& quick = *files[0].sample;
        EXPECT_LE(quick.length, full.length) << made.row.name;
        EXPECT_EQ(quick.loop, full.loop) << made.row.name;
        if (made.row.name == "ui-slider.wav") {
            EXPECT_EQ(quick.length, full.length) << "the slider's move tick is at a fixed time";
        }
        // A shortened loop has its own seam, so the full-length version passing says nothing about
        // this one and the join is measured again.
        if (quick.loop != 0) {
            EXPECT_TRUE(loopsSmoothly(files[0].bytes)) << made.row.name << ": the loop clicks at the seam";
        }
    }
}

TEST(GameDataSounds, RefusesAnUnknownRecipe) {
    // A hand-made row that is valid except for its last field, the recipe. Refusal has to show as
    // an empty result plus an error text that names the recipe.
    SFixedName row{"sound", "odd.wav", "", "core/game/sound.cpp: playString", EDataFamily::sound, "kazoo"};
    std::string error;
    EXPECT_TRUE(makeSounds(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("kazoo"), std::string::npos) << error;
}

TEST(GameDataSounds, SoundsOfAFamilyDiffer) {
    // Variants of one pattern and the surfaces of one action must not be copies of each other.
    std::map<std::string, std::string> seen;
    for (const SMadeRow& made : madeSounds()) {
        // Compares the sample data without the header. emplace() keeps the entry already there
        // when the data repeats, so the message can name the earlier row.
        const std::string data = made.file.bytes.substr(44);
        const auto [it, fresh] = seen.emplace(data, made.row.name);
        EXPECT_TRUE(fresh) << made.row.name << " sounds exactly like " << it->second;
    }
}

TEST(GameDataSounds, FootstepsSoundOfTheirGround) {
    // The brightness (zero crossings a second) of the first variant per ground: metal, glass and
    // marble ring high, carpet and dirt stay dull.
    std::map<std::string, double> brightness;
    for (const SMadeRow& made : madeSounds()) {
        const std::string& name = made.row.name;
        if (name.rfind("footstep-str-0-", 0) != 0 || name.find("-1.wav") == std::string::npos) {
            continue;
        }
        // The prefix "footstep-str-0-" is 15 characters long, so "footstep-str-0-gl-1.wav" gives
        // the ground code "gl".
        const std::string code = name.substr(15, 2);
        int32_t crossings = 0;
        int32_t loud = 0;
        for (size_t i = 1; i < frameCount(made.file.bytes); ++i) {
            const int16_t a = pcmAt(made.file.bytes, i - 1);
            const int16_t b = pcmAt(made.file.bytes, i);
            // Only samples louder than 300 count, so a long quiet tail cannot dilute the result.
            // The figure is sign changes per loud sample: 200 changes over 1000 loud samples give
            // 0.2.
            if (std::abs(b) > 300) {
                ++loud;
                crossings += (a < 0) != (b < 0) ? 1 : 0;
            }
        }
        brightness[code] = loud > 0 ? static_cast<double>(crossings) / loud : 0.0;
    }
    // Must come before the lookups below. operator[] inserts 0.0 for a missing code, and a
    // comparison against a missing dull ground would then pass.
    ASSERT_EQ(brightness.size(), 14u);
    EXPECT_GT(brightness["gl"], 2.0 * brightness["cp"]);
    EXPECT_GT(brightness["mb"], 2.0 * brightness["dt"]);
    EXPECT_GT(brightness["ct"], brightness["cp"]);
}

TEST(GameDataSounds, SliderMoveTickStartsPastItsOffset) {
    // The menus play a moved selection from 0.717 s into "ui-slider.wav".
    for (const SMadeRow& made : madeSounds()) {
        if (made.row.name != "ui-slider.wav") {
            continue;
        }
        // 0.717 * 22050 is cut down to frame 15809. The wave must reach at least 1102 frames (a
        // twentieth of a second) beyond that.
        const size_t offset = static_cast<size_t>(0.717 * 22050);
        ASSERT_GT(frameCount(made.file.bytes), offset + 22050 / 20) << "longer than 0.717 s with room for the tick";
        int32_t before = 0;
        int32_t after = 0;
        // Splits the wave 200 frames ahead of the offset: frames below 15609 feed the first peak,
        // the rest the second. A tick that starts up to 9 ms early thus still counts as the move
        // tick and not as the step click.
        for (size_t i = 0; i < frameCount(made.file.bytes); ++i) {
            const int32_t level = std::abs(static_cast<int32_t>(pcmAt(made.file.bytes, i)));
            (i < offset - 200 ? before : after) = std::max(i < offset - 200 ? before : after, level);
        }
        EXPECT_GT(before, 4000) << "the step click at the start";
        EXPECT_GT(after, 4000) << "the move tick after 0.717 s";
        // Leaves at the first match, so the FAIL below is reached only when no row has this name.
        return;
    }
    FAIL() << "no ui-slider.wav";
}

TEST(GameDataSounds, LoopsAreSeamlessAndOnlyLoopsLoop) {
    // These are table names without extension and are matched with their exact case. Adding or
    // removing a looping sound means changing this list too.
    const std::set<std::string> loops = {"taget-type", "auraVision",   "slowMo",   "bloodrage-loop",   "torch",
                                         "rocket-loop", "blade-loop1", "jet_loop", "mech-engine-loop", "chaingun-loop"};
    int32_t found = 0;
    for (const SMadeRow& made : madeSounds()) {
        const STableRow& sample = *made.file.sample;
        EXPECT_EQ(sample.loop != 0, loops.count(sample.name) == 1) << sample.name;
        const std::string& wave = made.file.bytes;
        const size_t frames = frameCount(wave);
        // A sound that plays once has to end near zero, since stopping at a high level is heard as
        // a click. Loops are exempt and are judged by their seam.
        if (sample.loop == 0) {
            EXPECT_LT(std::abs(pcmAt(wave, frames - 1)), 200) << sample.name << " ends at rest";
            continue;
        }
        ++found;
        EXPECT_TRUE(loopsSmoothly(wave)) << sample.name << ": the loop clicks at the seam";
    }
    // The check inside the loop cannot notice a listed name that has no row at all; comparing the
    // totals does.
    EXPECT_EQ(found, static_cast<int32_t>(loops.size()));
}

// ---- the sound strings of the code, played through the project's own matcher ----

// Every sound string literal of core/, its format fields filled from the code's own lists. Each
// group must play: a group of several is a caller that picks one of them (a subset of the
// ground codes), so one of them must play.
std::vector<std::vector<std::string>> codeSoundStrings() {
    std::set<std::string> literals;
    const std::regex quoted("\"([^\"\\\\]*)\"");
    const std::regex wave("\\.wav", std::regex::icase);
    // Catches sound strings that leave out the extension but give a volume, such as "target-whoosh
    // @ 5.0". Strings with ".wav" in any case are found by the other pattern.
    const std::regex withVolume("^[A-Za-z0-9_-]+[?!A-Za-z0-9_-]* ?@ ?[0-9.]+$");
    const std::filesystem::path base = std::string(VYX_SOURCE_DIR) + "/core";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::istringstream text(sourceText("core/" + entry.path().lexically_relative(base).generic_string()));
        std::string line;
        while (std::getline(text, line)) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it) {
                const std::string literal = (*it)[1];
                if (std::regex_search(literal, wave) || std::regex_match(literal, withVolume)) {
                    literals.insert(literal);
                }
            }
        }
    }
    // The bound is inclusive, so the code for kGroundTypeCount itself is asked for as well.
    std::vector<std::string> grounds;
    for (int32_t type = 0; type <= kGroundTypeCount; ++type) {
        grounds.emplace_back(groundTypeSoundCode(type));
    }
    std::vector<std::vector<std::string>> groups;
    // Turns number fields into a playable value: "@ %f" becomes "@ 1.0". The search restarts after
    // each replacement and ends because "1.0" contains no field.
    const auto fill = [](std::string text) {
        for (const char* const number : {"%f", "%g"}) {
            for (size_t at = text.find(number); at != std::string::npos; at = text.find(number)) {
                text.replace(at, 2, "1.0");
            }
        }
        return text;
    };
    // Turns each literal into groups. Strings that must each play get a group of their own, while
    // alternatives share one. Those skipped first are out of scope or get their full names from
    // the gun and speech loops further down.
    for (const std::string& literal : literals) {
        // Music and ambient beds, the script's own lines and name fragments are not made here.
        if (literal.rfind("music_", 0) == 0 || literal == "rain.wav" || literal.rfind("wind-", 0) == 0 ||
            literal.rfind("%s", 0) == 0 || literal == ".wav" || literal == "-load.wav") {
            continue;
        }
        // The literal is only the second half of the name, so the hero's prefix goes in front.
        // With one group per hero, all three must have the sound.
        if (literal.rfind("grunt_", 0) == 0) {
            for (const char* const hero : {"Kessa-", "Mentor-", "Butcheress-"}) {
                groups.push_back({fill(hero + literal)});
            }
            continue;
        }
        const size_t field = literal.find("%s");
        if (field == std::string::npos) {
            groups.push_back({fill(literal)});
            continue;
        }
        // Puts a value in place of the first "%s", then fills the number fields: "jump-%s.wav"
        // with "gl" gives "jump-gl.wav".
        const auto with = [&](const std::string& value) {
            return fill(literal.substr(0, field) + value + literal.substr(field + 2));
        };
        if (literal.find("taunt") != std::string::npos) {
            for (int32_t kind = 0; kind < 24; ++kind) {
                groups.push_back({with(CCharacter::tauntSoundCode(kind))});
            }
        } else if (literal.rfind("footstep", 0) == 0 || literal.rfind("jump", 0) == 0) {
            // Footsteps and jumps get a group per ground, so a single ground without its sound
            // fails the test.
            for (const std::string& code : grounds) {
                groups.push_back({with(code)});
            }
        } else {
            // Other "%s" strings put every ground code into one group, so it is enough that one of
            // them plays.
            std::vector<std::string> group;
            for (const std::string& code : grounds) {
                group.push_back(with(code));
            }
            groups.push_back(group);
        }
    }
    // The formats that start with a field: the guns' stems, the creatures' speech.
    for (int32_t type = -1; type < kGunTypeCount; ++type) {
        CGun gun;
        gun.gunType = type;
        groups.push_back({std::string(gun.getSoundStem()) + "-single.wav"});
        groups.push_back({std::string(gun.getSoundStem()) + "-load.wav"});
    }
    const std::vector<std::string> categories = speechCategoryWords();
    // A wrong count means the table was not found or has changed. Without this check an empty list
    // would quietly drop the 7 * 19 = 133 speech groups.
    EXPECT_EQ(categories.size(), 19u) << "the speech player's category words";
    for (const char* const voice : {"soldier", "daemite", "warrior", "twin", "maraisreq", "mutant", "queen"}) {
        for (const std::string& category : categories) {
            groups.push_back({std::string(voice) + "-" + category + "-a-??.wav @ 3"});
        }
    }
    for (const char* const variant : {"g", "o"}) {
        groups.push_back({std::string("soldier-") + variant + "hurt-a-??.wav @ 3"});
    }
    return groups;
}

class PlayedSounds : public ::testing::Test {
protected:
    // The order matters: the waves and table must be on disk before loading, and the output is
    // switched off while its mode changes. Clearing the sample cache and tables first makes the
    // final count reflect this table alone, so a row the loader refuses shows up as a difference.
    void SetUp() override {
        std::vector<STableRow> rows;
        for (const SMadeRow& made : madeSounds()) {
            mFolder.write(made.file.path, made.file.bytes);
            rows.push_back(*made.file.sample);
        }
        mFolder.write("sound/samplelist.txt", makeSampleTable(rows));
        gLog.clear();
        setSoundLogSink(collect);
        setSoundMute(0);
        setSoundOutputActive(0);
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        setSoundOutputActive(1);
        resetSampleCache();
        clearSampleTables();
        loadSampleTable("samplelist.txt");
        ASSERT_EQ(getSampleTableCount(), static_cast<int32_t>(rows.size())) << gLog;
    }
    void TearDown() override { unloadPlayableSamples(); }

    // mDir is built from mFolder.path(), so mFolder must be declared first. Members are destroyed
    // in reverse order, so mDir is gone before the folder it refers to.
    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

TEST_F(PlayedSounds, EveryWaveReadsBackAsItsTableRowSays) {
    for (const SMadeRow& made : madeSounds()) {
        const STableRow& row = *made.file.sample;
        ASSERT_NE(findSampleTableEntry(row.name.c_str()), nullptr) << row.name;
        ASSERT_EQ(touchSample(row.name.c_str(), 0), 1) << row.name << ": " << gLog;
        SampleInfo info;
        // The struct is both request and answer: the name goes in first, and the call fills in the
        // rest. snprintf keeps it within the array and terminated.
        std::snprintf(info.name, sizeof info.name, "%s", row.name.c_str());
        ASSERT_EQ(getSampleInfo(&info), 1) << row.name;
        EXPECT_EQ(info.type, 1) << row.name;
        EXPECT_EQ(info.bits, 16) << row.name;
        EXPECT_EQ(info.channels, 1) << row.name;
        EXPECT_EQ(info.rate, row.rate) << row.name;
        EXPECT_EQ(info.length, row.length) << row.name;
        EXPECT_EQ(info.dataOffset, 44) << row.name;
        EXPECT_EQ(getLoopType(info) != 0, row.loop != 0) << row.name;
        // Unloads each sample once checked, so the loop does not pile up the whole set in memory.
        unloadSample(row.name.c_str(), 1);
    }
}

TEST_F(PlayedSounds, EverySoundStringOfTheCodePlaysASample) {
    const std::vector<std::vector<std::string>> groups = codeSoundStrings();
    ASSERT_GT(groups.size(), 150u);
    for (const std::vector<std::string>& group : groups) {
        std::string played;
        std::string log;
        // Tries every string of the group even after one has played, and joins the logs, so a
        // failure shows why each alternative was turned down.
        for (const std::string& sound : group) {
            gLog.clear();
            // Spatialised, as the actors play them: a stereo sample would be refused here.
            const int32_t handle = gSound.playString(nullptr, sound.c_str(), 0.0f, 0.0f, 10.0f, nullptr, 0);
            if (handle != 0 && played.empty()) {
                played = playingSampleName(handle);
            }
            log += gLog;
            // Comes after the sample name is read from the handle. Stopping the sound and emptying
            // the cache gives the next string a fresh start, with no voice still in use and no
            // sample left over.
            killAllSfx();
            resetSampleCache();
        }
        EXPECT_FALSE(played.empty()) << "'" << group.front() << "' plays nothing: " << log;
    }
}

TEST_F(PlayedSounds, TheStampPlaysWithoutItsExtension) {
    // The menus ask for "target-whoosh @ 5.0" while the roster caches "target-whoosh.wav".
    const int32_t handle = gSound.play(nullptr, "target-whoosh @ 5.0");
    ASSERT_NE(handle, 0) << gLog;
    EXPECT_EQ(lower(playingSampleName(handle)), "target-whoosh");
}

// ---- the synthesizer's own guarantees ----

TEST(Synth, LoopableSignalJoinsWhereItWasCut) {
    CSynthBuffer buffer(22050, 1.0f);
    addTone(buffer, STone{0.0f, 1.0f, 123.0f, 0.0f, 0.8f, EWave::saw, SEnvelope{0.0f, 0.0f, 0.0f, 0.0f}});
    // Read before the cut, because makeLoopable() shortens the buffer. This is sample 19845, the
    // first of the 2205 removed, and so the natural successor of the new last sample; the new head
    // has to match it. At 123 Hz the remaining 0.9 s hold 110.7 cycles, so a plain cut would not
    // join.
    const float before = buffer.samples()[buffer.samples().size() - 2205];
    makeLoopable(buffer, 0.1f);
    ASSERT_EQ(buffer.frames(), 22050 - 2205);
    EXPECT_NEAR(buffer.samples().front(), before, 0.02f) << "the head continues the cut-off tail";
}

TEST(Synth, SameSeedSameNoiseOtherSeedOtherNoise) {
    // Returns the finished PCM bytes, so equal seeds must agree byte for byte.
    const auto render = [](const uint32_t seed) {
        CSynthBuffer buffer(22050, 0.1f);
        SNoiseBurst burst;
        burst.length = 0.1f;
        burst.seed = seed;
        addNoise(buffer, burst);
        return toPcm16(buffer);
    };
    EXPECT_EQ(render(7), render(7));
    EXPECT_NE(render(7), render(8));
}

TEST(Synth, FiltersPassTheirBand) {
    // A low tone survives a low-pass and is removed by a high-pass at ten times its frequency.
    const auto energyAfter = [](const EFilter filter) {
        CSynthBuffer buffer(22050, 0.5f);
        addTone(buffer, STone{0.0f, 0.5f, 100.0f, 0.0f, 0.5f, EWave::sine, SEnvelope{0.0f, 0.0f, 0.0f, 0.0f}});
        filterSignal(buffer, filter, 1000.0f);
        double energy = 0.0;
        // Skips the first 2205 samples, a tenth of a second, so that the filter's response to the
        // sudden start does not count towards the energy.
        for (size_t i = 2205; i < buffer.samples().size(); ++i) {
            energy += buffer.samples()[i] * buffer.samples()[i];
        }
        return energy;
    };
    EXPECT_GT(energyAfter(EFilter::lowPass), 50.0 * energyAfter(EFilter::highPass));
}

TEST(Synth, PcmIsClippedLittleEndian) {
    CSynthBuffer buffer(22050, 3.0f / 22050.0f);
    // Replaces the samples directly to feed in values outside -1 to 1. Clipping gives 32767 (FF
    // 7F) and -32767 (01 80), so the scale is symmetric and -32768 is not used. For 0.5 the
    // product is 16383.5, and the high byte 0x40 requires it to be rounded up to 16384; cutting it
    // off would give 0x3F.
    buffer.samples() = {2.0f, -2.0f, 0.5f};
    const std::string pcm = toPcm16(buffer);
    ASSERT_EQ(pcm.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(pcm[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(pcm[1]), 0x7F);
    EXPECT_EQ(static_cast<uint8_t>(pcm[2]), 0x01);
    EXPECT_EQ(static_cast<uint8_t>(pcm[3]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(pcm[5]), 0x40);
}

}  // namespace
