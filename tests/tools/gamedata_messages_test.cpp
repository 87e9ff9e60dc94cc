// The message list and fonts: every key the code looks up, escapes, fonts and credits.
#include "TestFolder.h"
#include "TestPaths.h"
#include "core/characters/charControl.h"
#include "core/game/credits.h"
#include "engine/CBitFont.h"
#include "engine/CImageFile.h"
#include "engine/texture.h"
#include "support/CInStreamFile.h"
#include "support/msglistwriter.h"
#include "support/newmsg.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- Keys the code looks up, read from its sources -------------------------------------------

// Source text without comments; string and character literals are kept whole.
std::string withoutComments(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // Literals are tested for before comments, so the slashes in "a//b" stay text. The inner
        // loop steps over the character after a backslash, so an escaped quote does not end the
        // literal, and it stops on the closing quote, which is copied with the rest.
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < source.size() && source[i] != c; ++i) {
                if (source[i] == '\\') {
                    ++i;
                }
            }
            out.append(source, start, i - start + 1);
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            // Jumps to the line's end; the loop's own step then passes the line feed. It is
            // written out again so that the code before and after the comment stays on separate
            // lines.
            i = source.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
            out += '\n';
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) {
                break;
            }
            // The index is on the closing star; this moves it to the slash, and the loop's step
            // moves past that.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The position after a literal that starts at i (on its quote).
size_t skipLiteral(const std::string& text, size_t i) {
    // Works for both kinds of quote. For "a\"b", six characters long as written, it returns 6, the
    // place after the last quote. A literal that is never closed gives a position at or beyond the
    // end, where the callers' loops stop.
    const char quote = text[i];
    for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\') {
            ++i;
        }
    }
    return i + 1;
}

// The text between an opening bracket at i and its partner.
std::string bracketed(const std::string& text, const size_t open) {
    // Counts just the kind of bracket it starts on: from the first bracket of (a(b)c)d it returns
    // a(b)c. The outer pair is left out, so a caller that wants to continue behind it adds the
    // length plus 2.
    const char opener = text[open];
    const char closer = opener == '(' ? ')' : '}';
    int32_t depth = 0;
    for (size_t i = open; i < text.size();) {
        // Literals are passed over whole, so a bracket inside a text does not change the depth.
        if (text[i] == '"' || text[i] == '\'') {
            i = skipLiteral(text, i);
            continue;
        }
        if (text[i] == opener) {
            ++depth;
        } else if (text[i] == closer && --depth == 0) {
            return text.substr(open + 1, i - open - 1);
        }
        ++i;
    }
    // No partner was found, which callers see as a piece of code without any text.
    return {};
}

// The string literals of a piece of code, adjacent ones joined, escapes resolved.
std::vector<std::string> literalsIn(const std::string& code) {
    std::vector<std::string> found;
    size_t lastEnd = std::string::npos;
    for (size_t i = 0; i < code.size();) {
        // Passed over so that the character '"' is not taken for the start of a string.
        if (code[i] == '\'') {
            i = skipLiteral(code, i);
            continue;
        }
        if (code[i] != '"') {
            ++i;
            continue;
        }
        std::string text;
        size_t j = i + 1;
        for (; j < code.size() && code[j] != '"'; ++j) {
            if (code[j] != '\\') {
                text += code[j];
                continue;
            }
            // Line feed and tab are translated; for a quote or a backslash the character after the
            // backslash is already the result. The keys must match what the running code passes,
            // not how the source spells it.
            const char escape = code[++j];
            text += escape == 'n' ? '\n' : escape == 't' ? '\t' : escape;
        }
        // Two literals belong together when nothing but blanks lies between them: "Load " "failed"
        // becomes one key, while in "Yes", "No" the comma stops the search before the second quote
        // and both are kept apart.
        const bool joined = lastEnd != std::string::npos &&
                            code.find_first_not_of(" \t\r\n", lastEnd) == i && !found.empty();
        if (joined) {
            found.back() += text;
        } else {
            found.push_back(text);
        }
        lastEnd = j + 1;
        i = j + 1;
    }
    return found;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char may
// hold.
bool isNamePart(const char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Where the identifier stands on its own in the text (not part of a longer name or a member).
std::vector<size_t> identifierPlaces(const std::string& text, const std::string& name) {
    std::vector<size_t> places;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const char before = at > 0 ? text[at - 1] : ' ';
        // Calls through an object or a pointer, as in x.addRow or p->addRow, are other functions'
        // business and are passed over. A name qualified with a colon pair still counts.
        const bool member = before == '.' || (before == '>' && at > 1 && text[at - 2] == '-');
        if (isNamePart(before) || member || (at + name.size() < text.size() && isNamePart(text[at + name.size()]))) {
            continue;
        }
        // Stores the place behind the name, not its start, because the callers decide by what
        // follows: a bracket for a call, an index and an equals sign for a table, an equals sign
        // for a constant.
        places.push_back(at + name.size());
    }
    return places;
}

// The fields of one table row, split at its own commas.
std::vector<std::string> rowFields(const std::string& row) {
    // Begins with one field, so a row without commas still gives one.
    std::vector<std::string> fields(1);
    int32_t depth = 0;
    for (size_t i = 0; i < row.size();) {
        const char c = row[i];
        if (c == '"' || c == '\'') {
            const size_t end = skipLiteral(row, i);
            fields.back().append(row, i, end - i);
            i = end;
            continue;
        }
        // Round and curly brackets share one depth, and a comma splits only at depth 0: 1, f(a,
        // b), "x,y" gives three fields. Blanks around a field are kept; literalsIn does not mind
        // them.
        if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            fields.emplace_back();
            ++i;
            continue;
        }
        fields.back() += c;
        ++i;
    }
    return fields;
}

// A call whose text arguments are message keys: in every file (file "") or in one file, where a
// helper of that file passes its argument to the look-up.
struct SLookupCall {
    const char* file;
    const char* function;
};
// A new helper that hands its argument on to the look-up needs a line here, otherwise the keys
// passed to it are not checked against the list. An entry whose function gives no key at all is
// reported as unmatched.
constexpr SLookupCall kLookupCalls[] = {
    {"", "translateMessage"},
    {"", "translateFormat"},
    {"core/game/menuPages.cpp", "setTitle"},
    {"core/game/menuPages.cpp", "addAction"},
    {"core/game/menuPages.cpp", "addNoYes"},
    {"core/game/menuPages.cpp", "buildYesNo"},
    {"core/characters/heroine/mainRules.cpp", "showPrompt"},
    {"core/game/cheatCodes.cpp", "sayTranslated"},
    {"core/game/cheatEntry.cpp", "replyTranslated"},
    {"core/game/setupdlg.cpp", "addRow"},
    {"engine/CPod.cpp", "reportError"},
};

// A table whose texts are looked up: every text (field -1) or one field of each row.
struct SKeyTable {
    const char* file;
    const char* table;
    // Counted from zero, so 4 takes the fifth field of a row.
    int32_t field;
};
constexpr SKeyTable kKeyTables[] = {
    {"core/game/menuPages.cpp", "kAxisRows", -1},
    {"core/game/remapping.cpp", "kAxisDirections", -1},
    {"core/game/overlayPanels.cpp", "kModeNames", -1},
    {"core/game/game.cpp", "kPadDpadNames", -1},
    {"core/game/game.cpp", "kNamedCodes", 1},
    {"core/characters/gun.cpp", "kGunTypes", 0},
    {"core/game/officerRoster.cpp", "kRoster", 4},
    {"core/game/officerRoster.cpp", "kMapMarkers", 4},
    {"core/actors/iconText.cpp", "kTags", 3},
    {"core/game/setupdlg.cpp", "kDisplayNames", -1},
    {"wincore/keyboard.cpp", "kMouseNames", 1},
};

// A named text constant that is looked up.
struct SKeyConstant {
    const char* file;
    const char* name;
};
constexpr SKeyConstant kKeyConstants[] = {
    {"core/characters/gun.cpp", "kFallbackName"},
    {"core/game/officerRoster.cpp", "kNameUnknown"},
    {"engine/CPodFile.cpp", "kFileNotFound"},
    {"engine/CPodFile.cpp", "kUnableToOpen"},
    {"engine/CPodFile.cpp", "kCorrupt"},
    {"engine/CPodFile.cpp", "kReadError"},
    {"engine/CPodFile.cpp", "kOutOfMemory"},
};

// Keys are gathered from these folders alone. The folder name is also the first part of the paths
// in the tables above, so the two must agree.
constexpr const char* kScannedFolders[] = {"core", "sound", "engine", "wincore", "shape"};

// Collects message keys in two steps: the constructor loads the sources with their comments
// removed, and harvest() goes through the three tables above and fills keys and unmatched. A test
// reads those two after harvest() has run.
class CKeyHarvest {
public:
    CKeyHarvest() {
        for (const char* const folder : kScannedFolders) {
            const std::filesystem::path base = std::string(VYX_SOURCE_DIR) + "/" + folder;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
                if (entry.path().extension() == ".cpp") {
                    // Builds the same form of path as the tables use, with forward slashes on
                    // every platform: folder core and game/game.cpp become core/game/game.cpp.
                    // Without that the comparison by file name would find nothing.
                    mSources[std::string(folder) + "/" + entry.path().lexically_relative(base).generic_string()] =
                        withoutComments(readFile(entry.path().string()));
                }
            }
        }
    }

    // Each key with where it was found.
    std::map<std::string, std::string> keys;
    // Calls, tables and constants that gave nothing: the sources changed under the harvest.
    std::vector<std::string> unmatched;

    // Keys are added with emplace, so a key met twice keeps the first place it was found, and that
    // place is what the failure message names.
    void harvest() {
        for (const SLookupCall& call : kLookupCalls) {
            size_t found = 0;
            for (const auto& [file, source] : mSources) {
                // An empty file name matches every source. The counts are added up over all of
                // them, so such a call is unmatched only if no file at all passes it a text.
                if (call.file[0] == '\0' || file == call.file) {
                    found += harvestCalls(file, source, call.function);
                }
            }
            noteUnmatched(found, std::string(call.file) + " " + call.function);
        }
        for (const SKeyTable& table : kKeyTables) {
            noteUnmatched(harvestTable(table), std::string(table.file) + " " + table.table);
        }
        for (const SKeyConstant& constant : kKeyConstants) {
            noteUnmatched(harvestConstant(constant), std::string(constant.file) + " " + constant.name);
        }
        // The controls' names come from the code itself, the run button's both ways.
        for (int32_t button = 0; button < kGameButtons; ++button) {
            // Both settings are asked for, because the key can depend on always-run; names that
            // come out the same are stored once.
            for (const bool alwaysRun : {false, true}) {
                keys.emplace(controlButtonKey(button, alwaysRun), "controlButtonKey");
            }
        }
    }

private:
    // The count is of texts found, not of new keys, so a table whose keys were all known from
    // elsewhere is not reported.
    void noteUnmatched(const size_t found, const std::string& what) {
        if (found == 0) {
            unmatched.push_back(what);
        }
    }

    // Takes each literal between the call's brackets as a key, those in nested expressions
    // included. A declaration or definition of the function looks like a call here too, but its
    // parameters normally hold no text and so add nothing.
    size_t harvestCalls(const std::string& file, const std::string& source, const std::string& function) {
        size_t found = 0;
        for (size_t at : identifierPlaces(source, function)) {
            at = source.find_first_not_of(" \t\r\n", at);
            if (at == std::string::npos || source[at] != '(') {
                continue;
            }
            std::string arguments = bracketed(source, at);
            // Trailing blanks go first, so that the test on the last argument below also works
            // when the closing bracket stands on its own line. If there is nothing but blanks, the
            // search gives npos, npos + 1 is 0, and the whole string is erased.
            arguments.erase(arguments.find_last_not_of(" \t\r\n") + 1);
            // The menu's debug rows pass their labels as they are.
            if (function == "addNoYes" && arguments.ends_with("true")) {
                continue;
            }
            for (const std::string& key : literalsIn(arguments)) {
                keys.emplace(key, file);
                ++found;
            }
        }
        return found;
    }

    size_t harvestTable(const SKeyTable& table) {
        // Looking up a file that is not among the sources gives an empty text, in which no table
        // is found, so a moved file ends up in unmatched.
        const std::string& source = mSources[table.file];
        size_t found = 0;
        // Looks for the definition among all uses of the name: an index bracket, then an equals
        // sign, then an opening curly bracket. Reading an element, as in kTags[i], fails at the
        // second step and the search goes on.
        for (size_t at : identifierPlaces(source, table.table)) {
            at = source.find_first_not_of(" \t", at);
            if (at == std::string::npos || source[at] != '[') {
                continue;
            }
            at = source.find(']', at);
            at = source.find_first_not_of(" \t\r\n", at + 1);
            if (at == std::string::npos || source[at] != '=') {
                continue;
            }
            at = source.find_first_not_of(" \t\r\n", at + 1);
            if (at == std::string::npos || source[at] != '{') {
                continue;
            }
            const std::string body = bracketed(source, at);
            // With field -1 the rows are not taken apart, so nested rows and plain lists of texts
            // are read alike.
            if (table.field < 0) {
                for (const std::string& key : literalsIn(body)) {
                    keys.emplace(key, std::string(table.file) + " " + table.table);
                    ++found;
                }
                continue;
            }
            for (size_t row = body.find('{'); row != std::string::npos;) {
                const std::string rowText = bracketed(body, row);
                const std::vector<std::string> fields = rowFields(rowText);
                // A row may leave out its last fields; it then has no key and is passed over.
                if (static_cast<size_t>(table.field) < fields.size()) {
                    const std::vector<std::string> texts = literalsIn(fields[table.field]);
                    // A field can hold something other than a text, for instance a null pointer,
                    // and then adds no key.
                    if (!texts.empty()) {
                        keys.emplace(texts.front(), std::string(table.file) + " " + table.table);
                        ++found;
                    }
                }
                // Continues behind the row's closing bracket: the row {1, "a"} at 0 has an inner
                // text of 6 characters, so the search resumes at 8. Curly brackets nested in a row
                // are thereby not mistaken for rows.
                row = body.find('{', row + rowText.size() + 2);
            }
        }
        return found;
    }

    size_t harvestConstant(const SKeyConstant& constant) {
        const std::string& source = mSources[constant.file];
        // Finds the place where the name is followed by an equals sign and a quote. A comparison
        // with two equals signs has no quote after the first, so it is passed over, as are other
        // uses.
        for (size_t at : identifierPlaces(source, constant.name)) {
            at = source.find_first_not_of(" \t", at);
            if (at == std::string::npos || source[at] != '=') {
                continue;
            }
            at = source.find_first_not_of(" \t\r\n", at + 1);
            if (at != std::string::npos && source[at] == '"') {
                // Cuts the source to this one literal before reading it, so that texts further on
                // are not picked up.
                const std::vector<std::string> texts = literalsIn(source.substr(at, skipLiteral(source, at) - at));
                keys.emplace(texts.front(), std::string(constant.file) + " " + constant.name);
                return 1;
            }
        }
        return 0;
    }

    // Each source without its comments, under its path including the scanned folder.
    std::map<std::string, std::string> mSources;
};

// ---- The rows of the texts, made ------------------------------------------------------------

std::vector<SFixedName> textRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::text) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The result points into the vector passed in, so it holds as long as that vector is neither
// changed nor destroyed; the fixture's rows stay put after SetUp.
const SFixedName* findRow(const std::vector<SFixedName>& rows, const std::string& name) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const SFixedName& row) { return row.name == name; });
    return found != rows.end() ? &*found : nullptr;
}

// Makes every text row into the folder (archive members as loose files at its top).
class TextsFixture : public ::testing::Test {
protected:
    // Runs before each test, so each starts from a freshly written folder. A fatal failure here
    // keeps GoogleTest from running the test's body, which would otherwise read files that were
    // never made.
    void SetUp() override {
        rows = textRows();
        for (const SFixedName& row : rows) {
            std::string error;
            const std::vector<SGeneratedFile> files = makeFixedName(row, SGenOptions{}, error);
            ASSERT_FALSE(files.empty()) << row.name << ": " << error;
            // One row may make several files, and each must carry the row's archive, even though
            // the archive is not built here.
            for (const SGeneratedFile& file : files) {
                EXPECT_EQ(file.archive, row.archive) << file.path;
                folder.write(file.path, file.bytes);
                made[file.path] = file.bytes;
            }
        }
    }

    // The loaded list is global state; dropping it after each test keeps it from answering
    // look-ups in the next one.
    void TearDown() override { freeMessages(); }

    std::vector<SFixedName> rows;
    std::map<std::string, std::string> made;
    TestFolder folder;
    // Stands after folder because it is built from that folder's path. Members are destroyed in
    // reverse order, so it is gone before the folder is.
    ScopedCurrentDir inFolder{folder.path()};
};

// ---- Message list ---------------------------------------------------------------------------

TEST_F(TextsFixture, EveryKeyTheCodeLooksUpHasItsEntry) {
    CKeyHarvest harvest;
    harvest.harvest();
    // Checked first of all: a harvest that no longer recognises the sources would find few keys
    // and let the rest of the test pass.
    EXPECT_TRUE(harvest.unmatched.empty()) << "no keys found at: " << ::testing::PrintToString(harvest.unmatched);

    const SFixedName* const list = findRow(rows, "msglist.txt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->archive, "ENGLISH.POD");
    loadMessages("msglist.txt");
    std::vector<std::string> missing;
    for (const auto& [key, where] : harvest.keys) {
        std::string escaped;
        if (!escapeMessageText(key, 0, escaped)) {
            continue;  // a list cannot carry it; the game shows it as written
        }
        const char* const text = translateMessage(key.c_str());
        // Compares addresses, not texts. An unknown key comes back as the very pointer that was
        // passed in, and since the English text equals its key, comparing the contents could not
        // tell a listed key from a missing one.
        if (text == key.c_str()) {
            missing.push_back("\"" + key + "\" (" + where + ")");
        } else {
            EXPECT_STREQ(text, key.c_str()) << "the English text of a key is the key";
        }
    }
    EXPECT_TRUE(missing.empty()) << "keys without an entry:\n" << ::testing::PrintToString(missing);
}

TEST_F(TextsFixture, ListedTextsReadBackWithTheirEscapesAndHeader) {
    loadMessages("msglist.txt");
    EXPECT_EQ(gMessagesDoubleByte, 0);
    EXPECT_STREQ(gOSFontFaceName, "DejaVu Sans");
    for (const std::string& key : englishMessageKeys()) {
        const char* const text = translateMessage(key.c_str());
        // Again two checks: a different address shows that an entry was found, the equal text that
        // its escapes were undone correctly.
        EXPECT_NE(text, key.c_str()) << key;
        EXPECT_STREQ(text, key.c_str());
    }
    const char* const absent = "A text no screen shows";
    EXPECT_EQ(translateMessage(absent), absent);
    // The tabbed rows of the set-up dialog and the line break of a failed load survive the escapes.
    EXPECT_STREQ(translateMessage("Renderer\t%s"), "Renderer\t%s");
    EXPECT_STREQ(translateMessage("%s\nLoad failed."), "%s\nLoad failed.");
}

// One list to write: whether it is accepted and, if so, how many entries it should hold. For a
// refused list entries is not looked at.
struct SListCase {
    const char* what;
    std::vector<std::string> keys;
    bool made;
    int32_t entries;  // lines after the six header lines
};

std::vector<SListCase> listCases() {
    // Built to hold exactly as many keys as the table; over has one more, so the two cases lie on
    // either side of the limit.
    std::vector<std::string> full;
    for (int32_t i = 0; i < kMaxMessages; ++i) {
        full.push_back("Key " + std::to_string(i));
    }
    std::vector<std::string> over = full;
    over.push_back("One more");
    return {
        {"a key listed twice is written once", {"Yes", "No", "Yes"}, true, 2},
        {"quotes, backslashes, tabs and line feeds", {"It's", "a\\b", "x\ty", "one\ntwo"}, true, 4},
        {"a double quote cannot be carried", {"Say \"hi\""}, false, 0},
        {"another control character cannot be carried", {"bell\a"}, false, 0},
        {"an empty key", {""}, false, 0},
        {"the longest key", {std::string(kMaxMessageLength, 'k')}, true, 1},
        {"a key beyond the longest", {std::string(kMaxMessageLength + 1, 'k')}, false, 0},
        {"as many keys as the table holds", full, true, kMaxMessages},
        {"one key more than the table holds", over, false, 0},
    };
}

TEST(TextsMessageList, WritesOnlyWhatTheLoaderTakes) {
    for (const SListCase& test : listCases()) {
        SCOPED_TRACE(test.what);
        std::string out;
        std::string error;
        ASSERT_EQ(makeEnglishMessageList(test.keys, out, error), test.made) << error;
        if (!test.made) {
            EXPECT_FALSE(error.empty());
            // A refusal must leave nothing behind, or a caller could write out half a list.
            EXPECT_TRUE(out.empty());
            continue;
        }
        const TestFolder folder;
        const ScopedCurrentDir inFolder(folder.path());
        folder.write("msglist.txt", out);
        loadMessages("msglist.txt");
        // Six header lines are taken off the count of line feeds: "Yes", "No", "Yes" gives eight
        // lines and so 2 entries. A line feed inside a key must have been escaped, as a raw one
        // would raise the count.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 6, test.entries);
        for (const std::string& key : test.keys) {
            EXPECT_NE(translateMessage(key.c_str()), key.c_str()) << key;
            EXPECT_STREQ(translateMessage(key.c_str()), key.c_str());
        }
        // This test has no fixture to tidy up after it, so each case drops its list before the
        // next one loads.
        freeMessages();
    }
}

// ---- Fonts ----------------------------------------------------------------------------------

TEST_F(TextsFixture, GameFontsReadBackThroughTheFontLoader) {
    std::map<std::string, int32_t> heights;
    for (const char* const name : {"zdfont", "ZDBIGFont", "fnte_pfd"}) {
        SCOPED_TRACE(name);
        const std::string stem(name);
        const SFixedName* const descriptorRow = findRow(rows, stem + ".fnt");
        const SFixedName* const pageRow = findRow(rows, stem + ".tif");
        ASSERT_NE(descriptorRow, nullptr);
        ASSERT_NE(pageRow, nullptr);
        EXPECT_EQ(descriptorRow->folder, "data");
        EXPECT_EQ(pageRow->folder, "art");
        SGameFontRecipe recipe;
        std::string error;
        // Drops the five characters of "font " in front: "font DejaVuSans.ttf 16" is parsed as
        // "DejaVuSans.ttf 16". The recipe is needed further down to know whether smoothing is
        // expected.
        ASSERT_TRUE(parseGameFontRecipe(descriptorRow->recipe.substr(5), recipe, error)) << error;

        CBitFont font;
        ASSERT_EQ(font.load((stem + ".fnt").c_str()), 1);
        EXPECT_STREQ(font.page.name, (stem + ".tif").c_str()) << "the loader finds the page by the descriptor's name";
        CImageFile page;
        page.setFileName("art", (stem + ".tif").c_str());
        char message[256] = {};
        ASSERT_EQ(page.load(message, sizeof message), 1) << message;
        EXPECT_TRUE(isValidTextureImage(page)) << "the texture cache takes the page";
        // Fatal, like the next check, because the loops below read the page's separate opacity
        // plane and need it to be there.
        ASSERT_EQ(page.bitsPerPixel, 8);
        ASSERT_EQ(page.alphaKind, CImageFile::kOpacityPlane);

        std::set<int32_t> levels;
        // The printable ASCII characters from '!' to '~'. The blank, 32, is left out because it
        // has no ink.
        for (int32_t c = 33; c < 127; ++c) {
            const SFontGlyph& g = font.glyphs[c];
            // These three checks are fatal so that the pixel loops below never read outside the
            // page.
            ASSERT_GT(g.width, 0) << "character " << c;
            ASSERT_LE(g.x + g.width, page.width) << "character " << c;
            ASSERT_LE(g.y + g.height, page.height) << "character " << c;
            int32_t ink = 0;
            for (int32_t y = g.y; y < g.y + g.height; ++y) {
                for (int32_t x = g.x; x < g.x + g.width; ++x) {
                    // Rows of the plane lie opacityPitch bytes apart, which need not equal the
                    // page's width.
                    const uint8_t opacity = page.opacity[y * page.opacityPitch + x];
                    ink += opacity != 0 ? 1 : 0;
                    levels.insert(opacity);
                }
            }
            EXPECT_GT(ink, 0) << "character " << c << " has no ink in its rectangle";
        }
        // The levels are gathered over all the glyphs of a font. Without smoothing there is just
        // background and full ink; smoothing has to add at least one value in between.
        if (recipe.mono) {
            EXPECT_EQ(levels, (std::set<int32_t>{0, 255})) << "ink without smoothing";
        } else {
            EXPECT_GT(levels.size(), 2u) << "smoothed edges";
        }
        heights[stem] = font.maxHeight;
    }
    EXPECT_GT(heights["ZDBIGFont"], heights["zdfont"]) << "the title font is the large one";
    EXPECT_GT(heights["zdfont"], heights["fnte_pfd"]) << "the debug font is the small one";
}

TEST(TextsFonts, RefusesRecipesItCannotMake) {
    // Covers no face, no size, sizes too small and too large, an unknown style word, a word too
    // many, and a path where a bare file name belongs.
    for (const char* const recipe : {"", "DejaVuSans.ttf", "DejaVuSans.ttf 0", "DejaVuSans.ttf -3", "DejaVuSans.ttf 999",
                                      "DejaVuSans.ttf 12 bold", "DejaVuSans.ttf 12 mono extra", "../x.ttf 12"}) {
        SGameFontRecipe font;
        std::string error;
        EXPECT_FALSE(parseGameFontRecipe(recipe, font, error)) << recipe;
        EXPECT_FALSE(error.empty()) << recipe;
    }
    SGameFontRecipe font;
    std::string error;
    // The parser judges the form alone, so a face that does not exist gets through; making the
    // font is where it must fail, with a message.
    ASSERT_TRUE(parseGameFontRecipe("NoSuchFace.ttf 12", font, error)) << error;
    std::string descriptor;
    std::string page;
    EXPECT_FALSE(makeGameFont(font, descriptor, page, error));
    EXPECT_FALSE(error.empty());
}

// ---- Credits --------------------------------------------------------------------------------

TEST_F(TextsFixture, CreditsReadThroughTheCreditsReaderAndFitTheScreen) {
    const SFixedName* const row = findRow(rows, "credits.txt");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->folder, "data");
    EXPECT_EQ(row->archive, "");

    CInStreamFile in;
    ASSERT_NE(in.open("data", "credits.txt", 0), 0);
    std::vector<std::string> lines;
    readCreditsLines(in, lines);
    in.close();
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(static_cast<int32_t>(lines.size()), kCreditsMaxLines);

    // The roll sets each line in the title font, centred on the screen; the narrowest is 640 wide.
    CBitFont title;
    // Loaded from the fixture's folder as well, so the widths measured below are those of the
    // generated font and not of an installed one.
    ASSERT_EQ(title.load("ZDBIGFont.fnt"), 1);
    constexpr int32_t kNarrowestScreen = 640;
    int32_t headings = 0;
    int32_t texts = 0;
    for (const std::string& line : lines) {
        // Strictly less, because the buffer also has to hold the closing zero.
        EXPECT_LT(line.size(), static_cast<size_t>(kCreditsLineBuffer)) << line;
        const SCreditsRow shown = creditsRowStyle(line.c_str());
        const std::string text = shown.text;
        // An empty row is spacing in the roll: there is nothing to measure, and it counts as
        // neither heading nor text.
        if (text.empty()) {
            continue;
        }
        (shown.colour == kCreditsHeadingColour ? headings : texts) += 1;
        EXPECT_LE(title.getStringWidth(shown.text), kNarrowestScreen) << text;
        // A character without a glyph would silently vanish from the roll. The blank is exempt, as
        // it need not have a width of its own.
        for (const char c : text) {
            EXPECT_TRUE(c == ' ' || title.getCharWidth(static_cast<unsigned char>(c)) > 0)
                << "no glyph for '" << c << "' in " << text;
        }
    }
    EXPECT_EQ(creditsRowStyle(lines.front().c_str()).colour, kCreditsHeadingColour) << "the roll opens on a heading";
    EXPECT_GT(headings, 1);
    EXPECT_GT(texts, headings);
}

// ---- The table's rows -----------------------------------------------------------------------

TEST(TextsRows, EachLoaderNamesAFunctionOfTheCode) {
    const std::vector<SFixedName> rows = textRows();
    ASSERT_FALSE(rows.empty());
    for (const SFixedName& row : rows) {
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.name << ": " << row.loader;
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + row.loader.substr(0, colon));
        ASSERT_FALSE(source.empty()) << row.loader;
        // Defined there: the name, its parameters, then the body.
        const std::string function = row.loader.substr(colon + 2);
        bool defined = false;
        // Using identifierPlaces here means that a longer name which merely contains this one does
        // not count.
        for (size_t at : identifierPlaces(source, function)) {
            if (at < source.size() && source[at] == '(') {
                // Steps past the closing bracket of the parameters: in f(int a) { the bracket is
                // at 1 and the inner text has 5 characters, so after is 8, where " {" begins.
                const size_t after = at + bracketed(source, at).size() + 2;
                // A body must follow directly, with or without const. A declaration or a plain
                // call is followed by something else, such as a semicolon, and does not count.
                defined = defined || source.compare(after, 2, " {") == 0 || source.compare(after, 8, " const {") == 0;
            }
        }
        EXPECT_TRUE(defined) << row.loader;
    }
}

TEST(TextsRows, RefusesRowsItHasNoRecipeFor) {
    // Each row fails for a reason of its own: a recipe nobody knows, a font recipe for a file type
    // that is neither descriptor nor page, and a font recipe without its size.
    const SFixedName rows[] = {
        {"data", "poem.txt", "", "core/game/credits.cpp: CGame::rollCredits", EDataFamily::text, "poem"},
        {"art", "zdfont.png", "", "engine/CBitFont.cpp: CBitFont::cacheTexture", EDataFamily::text,
         "font DejaVuSans.ttf 16"},
        {"data", "zdfont.fnt", "", "core/game/dfont.cpp: initFonts", EDataFamily::text, "font DejaVuSans.ttf"},
    };
    for (const SFixedName& row : rows) {
        std::string error;
        // Goes through makeFixedName, the same entry the fixture uses, so the refusal is tested
        // the way a real row would meet it.
        EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty()) << row.name << " " << row.recipe;
        EXPECT_FALSE(error.empty()) << row.name << " " << row.recipe;
    }
}

}  // namespace
