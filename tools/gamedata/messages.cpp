// The message list and the game fonts as files for the game folder.
#include "tools/gamedata/messages.h"

#include "support/msglistwriter.h"
#include "support/newmsg.h"
#include "tools/gamedata/texts.h"

#include <set>

namespace {

constexpr const char* kFontFace = "DejaVu Sans";

// The name must be longer than the extension, so a bare ".fnt" doesn't count. The comparison
// respects case.
bool hasExtension(const std::string& name, const std::string& extension) {
    return name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

std::vector<SGeneratedFile> makeFont(const SFixedName& row, const std::string& recipe, std::string& error) {
    // The descriptor and its page are two rows of the table; each takes its own file.
    const bool descriptorRow = hasExtension(row.name, ".fnt");
    if (!descriptorRow && !hasExtension(row.name, ".tif")) {
        error = row.name + " is neither a font descriptor nor a font page";
        return {};
    }
    SGameFontRecipe font;
    std::string descriptor;
    std::string page;
    // Each call makes both the descriptor and the page and keeps one. The two rows of a font must
    // therefore carry the same recipe, or the descriptor won't describe its page.
    if (!parseGameFontRecipe(recipe, font, error) || !makeGameFont(font, descriptor, page, error)) {
        error = row.name + ": " + error;
        return {};
    }
    return {SGeneratedFile{rowPath(row), row.archive, descriptorRow ? descriptor : page, {}}};
}

}  // namespace

// Builds a list in which every key is its own English text. It stops at the first key that can't
// be stored and names it in the error.
bool makeEnglishMessageList(const std::vector<std::string>& keys, std::string& out, std::string& error) {
    out.clear();
    std::vector<SMessageListEntry> entries;
    std::set<std::string> seen;
    for (const std::string& key : keys) {
        // A repeated key is skipped without an error; the first occurrence sets its place in the
        // list.
        if (!seen.insert(key).second) {
            continue;
        }
        if (key.empty() || key.size() > static_cast<size_t>(kMaxMessageLength)) {
            error = "the message key '" + key + "' is empty or too long";
            return false;
        }
        std::string escaped;
        // Only the success of the escaping matters here: the escaped text is dropped and the entry
        // keeps the plain key. Testing each key lets the error name the one at fault.
        if (!escapeMessageText(key, 0, escaped)) {
            error = "the message key '" + key + "' can't be carried by a message list";
            return false;
        }
        entries.push_back(SMessageListEntry{key, key});
    }
    // Checked after duplicates are gone, so repeated keys don't use up the table's limit.
    if (entries.size() > static_cast<size_t>(kMaxMessages)) {
        error = "more messages than the table holds";
        return false;
    }
    SMessageListHeader header;
    header.faceName = kFontFace;
    if (!buildMessageList(header, entries, out)) {
        error = "the message list could not be written";
        return false;
    }
    return true;
}

std::vector<SGeneratedFile> makeMessages(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    const std::string path = rowPath(row);
    if (row.recipe == "message list") {
        std::string list;
        if (!makeEnglishMessageList(englishMessageKeys(), list, error)) {
            return {};
        }
        return {SGeneratedFile{path, row.archive, list, {}}};
    }
    if (row.recipe == "credits") {
        return {SGeneratedFile{path, row.archive, creditsText(), {}}};
    }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The five characters of "font " are then cut off before the recipe is parsed.
    if (row.recipe.rfind("font ", 0) == 0) {
        return makeFont(row, row.recipe.substr(5), error);
    }
    error = "no text recipe '" + row.recipe + "' for " + row.name;
    return {};
}
