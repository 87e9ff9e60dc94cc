// The fixed-name table of game files: every row made, unique names and each file's loader.
#include "TestFolder.h"
#include "TestPaths.h"
#include "engine/CImageFile.h"
#include "engine/CPodFile.h"
#include "engine/texture.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/newmsg.h"
#include "tools/gamedata/gameDataWriter.h"
#include "wincore/wasyncio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The parameter is an unsigned char because std::tolower has no defined result for negative
// values, which a plain char can hold for letters beyond ASCII.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](const unsigned char c) { return std::tolower(c); });
    return text;
}

// Gives the part from the last dot on, dot included and in lower case, so "BLOOD.TIF" gives
// ".tif". A name without a dot gives an empty string, which the scan of the code takes as the mark
// of a sound string.
std::string extensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : lower(name.substr(dot));
}

// Cuts at the last dot and keeps the case, unlike extensionOf; comparisons that should ignore case
// have to do so themselves.
std::string stemOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The sink is a plain function with no place for a context, so the text is gathered in this
// variable. Tests clear it before the step whose messages they want.
std::string soundLog;
void collectSoundLog(const char* text) {
    soundLog += text;
}

// The whole table, made small once for every test here.
class FixedNamesTest : public ::testing::Test {
protected:
    // Making the files is the slow part, so it is done once and its outcome kept. A failure is not
    // reported here: the tests that read the files assert on made and show madeError.
    static void SetUpTestSuite() {
        folder = new TestFolder;
        SGenOptions options;
        options.small = true;
        SGameDataReport report;
        made = writeGameData(folder->file("game"), options, report, madeError);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    static std::string game() { return folder->file("game"); }

    // A loose file's bytes, or an archive member's; false when neither is there.
    static bool find(const SFixedName& row, std::string& path, std::string& bytes) {
        // Rows with an archive are looked up inside it, the others as loose files. The archive is
        // mounted by its bare name, which is why the game's folder is made current first.
        if (!row.archive.empty()) {
            ScopedCurrentDir inGame(game());
            CPodFile archive;
            if (archive.mount(row.archive.c_str(), nullptr, 0) != 1) {
                return false;
            }
            // Members are named with a backslash between folder and name, whereas loose files
            // below use a forward slash.
            const std::string member = row.folder.empty() ? row.name : row.folder + "\\" + row.name;
            const int32_t index = archive.findEntry(member.c_str());
            if (index < 0) {
                return false;
            }
            // The member is cut out of the archive's raw bytes by its entry's offset and size, so
            // a wrong entry shows up as wrong or missing content.
            const std::string all = readFile(game() + "/" + row.archive);
            const SPodEntry& entry = archive.entries[index];
            path = row.archive + ":" + member;
            bytes = all.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size));
            return true;
        }
        const std::string folderPart = row.folder.empty() ? std::string() : row.folder + "/";
        std::vector<std::string> candidates = {folderPart + row.name};
        // Music named with ".wav" by the game may be MPEG audio: the sample loader tries both.
        if (extensionOf(row.name) == ".wav") {
            // The ".wav" name stays first in the list, so it wins when both forms exist.
            candidates.push_back(folderPart + stemOf(row.name) + ".mp3");
        }
        for (const std::string& candidate : candidates) {
            if (fs::is_regular_file(game() + "/" + candidate)) {
                path = candidate;
                bytes = readFile(game() + "/" + candidate);
                return true;
            }
        }
        return false;
    }

    static TestFolder* folder;
    static bool made;
    static std::string madeError;
};

TestFolder* FixedNamesTest::folder = nullptr;
bool FixedNamesTest::made = false;
std::string FixedNamesTest::madeError;

TEST_F(FixedNamesTest, EveryRowIsMadeAndNothingIsKept) {
    ASSERT_TRUE(made) << madeError;
    for (const SFixedName& row : fixedNames()) {
        std::string path;
        std::string bytes;
        // An expectation and not an assertion, so one run names each missing row instead of
        // stopping at the first.
        EXPECT_TRUE(find(row, path, bytes)) << row.name << " is neither in " << row.folder << " nor in its archive";
        EXPECT_FALSE(bytes.empty()) << row.name;
    }
}

TEST_F(FixedNamesTest, NamesAreUniqueAndFitTheirTables) {
    std::set<std::string> seen;
    for (const SFixedName& row : fixedNames()) {
        // The key is lower-cased, so two names that differ only in case count as the same. The
        // same name may appear again in another folder or archive, and the bar keeps the archive's
        // name apart from the folder's.
        const std::string key = lower(row.archive + "|" + row.folder + "/" + row.name);
        EXPECT_TRUE(seen.insert(key).second) << row.name << " is in the table twice";
        // Strictly less, which leaves room for the closing zero in a name field of that size.
        EXPECT_LT(row.name.size(), static_cast<size_t>(kTextureNameSize)) << row.name;
        EXPECT_EQ(row.name.find_first_of("%/\\"), std::string::npos) << row.name << ": patterns are expanded";
    }
}

TEST_F(FixedNamesTest, PicturesLoadThroughTheImageReaderWithinTheTextureRules) {
    ASSERT_TRUE(made) << madeError;
    ScopedCurrentDir inGame(game());
    for (const SFixedName& row : fixedNames()) {
        const std::string extension = extensionOf(row.name);
        if (extension != ".tif" && extension != ".tga" && extension != ".raw") {
            continue;
        }
        CImageFile image;
        image.setFileName(row.folder.c_str(), row.name.c_str());
        char message[256] = {};
        // Stops at the first picture that fails to load, since the checks after it read the size
        // and depth that loading fills in.
        ASSERT_EQ(image.load(message, sizeof message), 1) << row.name << ": " << message;
        EXPECT_TRUE(image.bitsPerPixel == 8 || image.bitsPerPixel == 32) << row.name << ": " << image.bitsPerPixel;
        EXPECT_TRUE(isValidTextureImage(image)) << row.name << " " << image.width << "x" << image.height;
        EXPECT_TRUE(checkTextureDimensions(image.width, image.height, message, sizeof message))
            << row.name << ": " << message;
    }
}

TEST_F(FixedNamesTest, SoundsAreInTheSampleTableAndReadThroughTheSampleReader) {
    ASSERT_TRUE(made) << madeError;
    ScopedCurrentDir inGame(game());
    soundLog.clear();
    // The sink goes in before the tables are loaded; complaints made while they are parsed would
    // otherwise be missed.
    setSoundLogSink(collectSoundLog);
    clearSampleTables();
    loadSampleTable("samplelist.txt");
    loadSampleTable("voxsamplelist.txt");
    for (const char* const complaint : {"ERROR", "WARNING", "corrupt"}) {
        EXPECT_EQ(soundLog.find(complaint), std::string::npos) << "the tables load without a complaint: " << soundLog;
    }
    // Compressed samples are decoded through the asynchronous reads, as in the game.
    initAsyncIO();
    for (const SFixedName& row : fixedNames()) {
        if (extensionOf(row.name) != ".wav") {
            continue;
        }
        const std::string stem = stemOf(row.name);
        // The sample table is keyed by the name without its extension, so "glass-1.wav" is looked
        // up as "glass-1".
        const SampleTableEntry* const entry = findSampleTableEntry(stem.c_str());
        ASSERT_NE(entry, nullptr) << stem << " is not in the sample table";
        SfxSample sample;
        unpackSampleTableEntry(*entry, sample.info);
        CInStreamFile stream;
        // Cleared for each sample so that a failure shows the messages of this file alone.
        soundLog.clear();
        EXPECT_EQ(loadSampleFile(sample, stream), 1) << stem << ": " << soundLog;
        // The table states the channels and rate separately from the sound file, and the two have
        // to agree after loading.
        EXPECT_EQ(sample.info.channels, static_cast<int32_t>(entry->channels)) << stem;
        EXPECT_EQ(sample.info.rate, static_cast<int32_t>(entry->rate)) << stem;
        destroySampleDecoder(sample);
    }
    // The asynchronous reads are stopped after the last sample is done with, and the sink is taken
    // out so that later tests do not add to this log.
    killAsyncIO();
    clearSampleTables();
    setSoundLogSink(nullptr);
}

TEST_F(FixedNamesTest, ArchivesMountAndTheMessageListLoads) {
    ASSERT_TRUE(made) << madeError;
    ScopedCurrentDir inGame(game());
    for (const SFixedName& row : fixedNames()) {
        if (extensionOf(row.name) == ".pod") {
            CPodFile archive;
            char message[256] = {};
            EXPECT_EQ(archive.mount(row.name.c_str(), message, sizeof message), 1) << row.name << ": " << message;
            // Mounting and verifying are separate steps: the first opens the archive by name, the
            // second checks the one now mounted.
            EXPECT_EQ(CPodFile::verify(archive), 1) << row.name;
        }
    }
    // The language archive's message list, through the message loader (a syntax error is fatal).
    SFixedName list{"", "msglist.txt", "ENGLISH.POD", "", EDataFamily::text, ""};
    std::string path;
    std::string bytes;
    // The row was made up by hand for this lookup; find reads just its folder, name and archive,
    // so the other fields can stay empty.
    ASSERT_TRUE(find(list, path, bytes)) << "ENGLISH.POD holds no msglist.txt";
    // The loader is given a file name, so the member is written out to a folder of its own, which
    // is then made current.
    TestFolder scratch;
    scratch.write("msglist.txt", bytes);
    ScopedCurrentDir inScratch(scratch.path());
    loadMessages("msglist.txt");
    freeMessages();
}

// "core/game/menuPages.cpp: cacheMenuTextures" names a function that file defines or calls.
TEST_F(FixedNamesTest, EveryLoaderNamesAFunctionOfOurCode) {
    for (const SFixedName& row : fixedNames()) {
        // The split is at the first colon followed by a space. A "::" in the function's name has
        // no space after its colons and is not taken for it.
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.name << ": loader \"" << row.loader << "\" is not \"file: function\"";
        const std::string file = row.loader.substr(0, colon);
        std::string function = row.loader.substr(colon + 2);
        const size_t scope = function.rfind("::");
        if (scope != std::string::npos) {
            // Drops the class, so "CPodFile::mount" is sought as "mount"; a call through an object
            // does not spell the class.
            function = function.substr(scope + 2);
        }
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + file);
        ASSERT_FALSE(source.empty()) << row.name << ": no source file " << file;
        // A plain text search for the name with an opening bracket, which finds a definition and a
        // call alike.
        EXPECT_NE(source.find(function + "("), std::string::npos) << row.name << ": " << file << " has no " << function;
        EXPECT_FALSE(std::regex_search(row.loader, std::regex("Part [0-9]"))) << row.loader;
    }
}

// The names the game's code asks for, as literals: pictures by extension, sounds by ".wav" or by
// a sound string's volume or pitch suffix.
struct SCodeName {
    // The text as it stands between the quotes in the source, with escapes left as written. That
    // is why the backslashes in the keys of notGenerated are doubled twice.
    std::string literal;
    std::string file;
};

// Quoted text is copied whole, so a "//" inside a string does not start a comment and a quote
// inside a comment does not start a string.
std::string withoutComments(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '"' || source[i] == '\'') {
            const char quote = source[i];
            out += source[i++];
            while (i < source.size() && source[i] != quote) {
                // A backslash is copied together with the character after it; otherwise an escaped
                // quote would be taken for the end of the literal.
                if (source[i] == '\\' && i + 1 < source.size()) {
                    out += source[i++];
                }
                out += source[i++];
            }
            if (i < source.size()) {
                out += source[i];
            }
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
            out += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) {
                break;
            }
            ++i;
        } else {
            out += source[i];
        }
    }
    return out;
}

std::vector<SCodeName> namesInCode() {
    std::vector<SCodeName> names;
    const std::regex literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
    const std::regex fixedName("^[^ ]*\\.(tif|tga|raw|tex|wav)( *[@*].*)?$", std::regex::icase);
    // Sounds named without an extension are known by their suffix alone, as in "target-whoosh @
    // 5.0". Without the @ and a number such a literal looks like any other word and is not
    // collected.
    const std::regex soundString("^[A-Za-z0-9_%?!-]+ *@ *[0-9.%]+[a-z]*$");
    for (const auto& entry : fs::recursive_directory_iterator(std::string(VYX_SOURCE_DIR) + "/core")) {
        const std::string extension = extensionOf(entry.path().string());
        if (extension != ".cpp" && extension != ".h") {
            continue;
        }
        const std::string source = withoutComments(readFile(entry.path().string()));
        for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it) {
            const std::string text = (*it)[1].str();
            if (std::regex_match(text, fixedName) || std::regex_match(text, soundString)) {
                names.push_back({text, entry.path().filename().string()});
            }
        }
    }
    return names;
}

// The part of a literal that names the file: no sound-string suffix, no extension for sounds.
std::string fileNamePart(const std::string& literal) {
    const size_t suffix = literal.find_first_of(" @*");
    return suffix == std::string::npos ? literal : literal.substr(0, suffix);
}

// A literal as a pattern over names: printf conversions and the sound strings' wildcards stand for
// what the code fills in; a literal starting with "." or "-" is the end of a name built in code.
std::regex patternOf(const std::string& name) {
    // Reached for the bare literal ".wav": its stem is empty, and the code puts the whole name in
    // front of it, so any name will do.
    if (name.empty()) {
        return std::regex(".+");
    }
    std::string pattern = (name[0] == '.' || name[0] == '-') ? ".+" : "";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '%') {
            size_t j = i + 1;
            std::string width;
            while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) {
                width += name[j++];
            }
            const char conversion = j < name.size() ? name[j] : 's';
            if (conversion == 'd') {
                // The width is read as a number, so "%02d" asks for exactly two digits:
                // "water07.tif" fits and "water7.tif" does not. Without a width any run of digits
                // is taken.
                pattern += width.empty() ? "[0-9]+" : "[0-9]{" + std::to_string(std::stoi(width)) + "}";
            } else if (conversion == 'c') {
                pattern += ".";
            } else {
                pattern += ".+";
            }
            // Leaves the index on the conversion letter; the loop's own step then moves past it.
            i = j;
        } else if (c == '?') {
            pattern += ".";
        } else if (c == '!') {
            pattern += "[0-4]";
        } else if (std::strchr(".^$|()[]{}*+\\/", c) != nullptr) {
            // Characters with a meaning in a regular expression are escaped, so the dot in
            // "blood.tif" matches a dot and nothing else.
            pattern += std::string("\\") + c;
        } else {
            pattern += c;
        }
    }
    return std::regex(pattern, std::regex::icase);
}

// Names the code uses that the generator does not make, and why.
const std::map<std::string, std::string>& notGenerated() {
    static const std::map<std::string, std::string> names = {
        {"sshot\\\\%s%05d.tga", "screen shots are written by the game, never read"},
        {"movie\\\\%s%05d.tga", "film frames are written by the game, never read"},
        {".tex", "the optimized form of a picture is tried first; the picture itself is made"},
        {"%s.wav", "recorded voice lines named by the missions' script tags; the game shows their subtitles"},
        {"%s%d.tif", "the sky's pictures take their base name from the level"},
        {"grunt_??.wav @ %f", "the heroine's lines get the hero's voice name in front (\"Kessa-grunt_??\"): the heroes' voice rows"},
    };
    return names;
}

TEST_F(FixedNamesTest, EveryFixedNameInTheCodeIsInTheTable) {
    std::vector<std::string> sounds;
    std::vector<std::string> pictures;
    // Rows that are not ".wav" go to the pictures' list, archives and text included; they do no
    // harm there, since a pattern has to match a whole name.
    for (const SFixedName& row : fixedNames()) {
        (extensionOf(row.name) == ".wav" ? sounds : pictures).push_back(row.name);
    }
    const std::vector<SCodeName> names = namesInCode();
    // A scan that found nothing, for instance after the sources moved, would leave no missing
    // names and pass. The lower bound turns that into a failure.
    ASSERT_GT(names.size(), 50u) << "the scan of the code found too little";
    std::set<std::string> missing;
    for (const SCodeName& name : names) {
        // The exemption is by the exact literal, suffix included, so a changed volume or spelling
        // brings the name back under the check.
        if (notGenerated().count(name.literal) != 0) {
            continue;
        }
        const std::string file = fileNamePart(name.literal);
        // A sound string around a name the caller passes in: the caller's own literal is checked.
        if (file == "%s") {
            continue;
        }
        const bool isSound = extensionOf(file) == ".wav" || extensionOf(file).empty();
        // Sounds are compared without extensions on both sides because the code often leaves them
        // out. "explode?.wav @ 6.0" is cut to "explode?.wav", then to "explode?", and so matches a
        // row such as "explode3.wav".
        const std::regex pattern = patternOf(isSound ? stemOf(file) : file);
        const std::vector<std::string>& rows = isSound ? sounds : pictures;
        // One matching row is enough for a literal with wildcards; this does not prove that each
        // name it could expand to is in the table.
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return std::regex_match(isSound ? stemOf(row) : row, pattern);
        });
        if (!found) {
            missing.insert("\"" + name.literal + "\" (" + name.file + ")");
        }
    }
    std::string list;
    for (const std::string& name : missing) {
        list += "\n  " + name;
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " names the code uses are not in the table:" << list;
}

TEST(FixedNamesPatterns, LiteralsMatchTheNamesTheCodeBuilds) {
    struct SCase {
        const char* literal;
        const char* name;
        bool matches;
    };
    const SCase cases[] = {
        {"water%02d.tif", "water07.tif", true},  {"water%02d.tif", "water7.tif", false},
        {"swipe?", "swipe3", true},              {"hit-metal??", "hit-metal12", true},
        {"hit-metal??", "hit-metal1", false},    {"45-dry-!", "45-dry-2", true},
        {"45-dry-!", "45-dry-7", false},         {"-load", "rifle-load", true},
        {"ob_%s_%s.tif", "ob_ar_x.tif", true},   {"BLOOD.TIF", "blood.tif", true},
        {"%s-single", "-single", false},
    };
    // The cases pin down the edges of the patterns: "?" stands for exactly one character, "!"
    // stops at 4, case is ignored, and "%s" needs at least one character, so "-single" alone does
    // not fit "%s-single".
    for (const SCase& c : cases) {
        EXPECT_EQ(std::regex_match(c.name, patternOf(c.literal)), c.matches) << c.literal << " / " << c.name;
    }
    EXPECT_EQ(fileNamePart("explode?.wav @ 6.0"), "explode?.wav");
    EXPECT_EQ(fileNamePart("target-whoosh @ 5.0"), "target-whoosh");
    EXPECT_EQ(fileNamePart("glass-1.wav@2.0"), "glass-1.wav");
    // A line comment leaves its line break behind, so code on the next line is not joined to it,
    // while a block comment leaves nothing.
    EXPECT_EQ(withoutComments("a(\"x.tif\"); // \"y.tif\"\n/* \"z.tif\" */ b"), "a(\"x.tif\"); \n b");
}

}  // namespace
