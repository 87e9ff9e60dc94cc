// The game data writer: files, archives and sample tables in the game folder, and its manifest.
#include "tools/gamedata/gameDataWriter.h"

#include "engine/podwriter.h"
#include "sound/sndmain.h"
#include "support/msglistwriter.h"
#include "tools/gamedata/earlierOutput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// loadManifest compares the first line of the list with this text exactly, so changing it makes
// the writer forget every file listed under the old one. Files that then differ from what the rows
// make are kept unless isEarlierBuildOutput recognises them.
constexpr const char* kManifestHeader = "vyxgamedata manifest 1";
// The temporary file stands in the same folder as its target, so the rename in replaceFile never
// crosses folders. A leftover from a killed run is overwritten by the next write to the same path.
constexpr const char* kTemporarySuffix = ".vyxgamedata-new";
constexpr const char* kMessageListName = "msglist.txt";

uint32_t crcOf(const std::string& bytes) {
    return podChecksum(bytes, 0, bytes.size());
}

// One version of a file the writer made.
struct SOwnedVersion {
    uint64_t size = 0;
    uint32_t crc = 0;
    // Size and checksum must both match. isOwned searches with this comparison, and writeGameData
    // compares whole version lists with it.
    bool operator==(const SOwnedVersion&) const = default;
};

SOwnedVersion versionOf(const std::string& bytes) {
    return {bytes.size(), crcOf(bytes)};
}

// Path -> the versions of it the writer made. While files are being replaced a path lists both
// the old and the new version, so a run cut short leaves every file it touched recognised.
using OwnedFiles = std::map<std::string, std::vector<SOwnedVersion>>;

// On a failed open bytes keeps its old contents, and on a read error it holds the part read so
// far, so a caller must look at the result first.
bool readWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it has to be asked before fclose.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Writes beside the file, then renames over it: the old file stays whole when writing fails.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& reason) {
    const std::string temporary = path + kTemporarySuffix;
    std::FILE* const file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The flush comes first in the expression so that it runs even after a short write. errno is
    // taken right after it, before fclose can change it.
    ok = std::fflush(file) == 0 && ok;
    int writeError = errno;
    // fclose comes first in the condition so that the file is closed whatever happened before; its
    // own error counts only when nothing failed earlier.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    // Only a completely written and closed file takes over the target's name.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        // A failure that left errno at zero is reported as EIO. The temporary file is removed so
        // that a failed write leaves nothing extra in the game folder.
        reason = std::strerror(writeError != 0 ? writeError : EIO);
        std::remove(temporary.c_str());
    }
    return ok;
}

// A missing or unreadable list, or one with another header, gives an empty result and not an
// error: the writer then owns nothing. A path that stands on several lines gathers all its
// versions.
OwnedFiles loadManifest(const std::string& path) {
    OwnedFiles owned;
    std::string text;
    if (!readWholeFile(path, text)) {
        return owned;
    }
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kManifestHeader) {
        return owned;
    }
    while (std::getline(lines, line)) {
        // "crc size path": a line that does not parse names nothing of ours.
        unsigned long crc = 0;
        unsigned long long size = 0;
        int used = 0;
        // %n stores the number of characters read and does not count in sscanf's result, hence the
        // 2. For "0000abcd 12 art/a.tif" used becomes 12, the index where the path begins; a line
        // that ends there has no path and is skipped.
        if (std::sscanf(line.c_str(), "%8lx %llu %n", &crc, &size, &used) != 2 || used <= 0 ||
            static_cast<size_t>(used) >= line.size()) {
            continue;
        }
        owned[line.substr(static_cast<size_t>(used))].push_back({size, static_cast<uint32_t>(crc)});
    }
    return owned;
}

// Each version gets its own line, so a path with an old and a new version takes two. The list
// itself goes through replaceFile, so the previous one survives a failed write.
bool saveManifest(const std::string& path, const OwnedFiles& owned, std::string& error) {
    std::string text = std::string(kManifestHeader) + "\n";
    for (const auto& [file, versions] : owned) {
        for (const SOwnedVersion& version : versions) {
            // Eight hex digits, at most 20 decimal digits, two spaces and the terminator make 31
            // characters, well within the 64.
            char head[64];
            std::snprintf(head, sizeof head, "%08x %llu ", version.crc, static_cast<unsigned long long>(version.size));
            text += head + file + "\n";
        }
    }
    std::string reason;
    if (!replaceFile(path, text, reason)) {
        error = std::string("cannot write the list of own files ") + kGameDataManifest + ": " + reason;
        return false;
    }
    return true;
}

// Path and contents must both match: a file of ours that was edited later has another size or
// checksum and no longer counts as owned. The path is the spelling found on disk, which is also
// what the manifest records.
bool isOwned(const OwnedFiles& owned, const std::string& path, const std::string& bytes) {
    const auto found = owned.find(path);
    if (found == owned.end()) {
        return false;
    }
    const SOwnedVersion version = versionOf(bytes);
    return std::find(found->second.begin(), found->second.end(), version) != found->second.end();
}

// A path below the game folder with '/' between plain names.
bool isPlainRelativePath(const std::string& path) {
    // The manifest's own name is refused as well, so no row can overwrite the list.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos ||
        path == kGameDataManifest) {
        return false;
    }
    // Control characters include the line break, which would split a path over two lines of the
    // manifest.
    if (std::any_of(path.begin(), path.end(), [](const char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return false;
    }
    size_t start = 0;
    // Each turn cuts out one part: "a/b" gives "a" and "b", while "a//b" gives an empty part in
    // the middle and is refused. find returns npos for the last part, and min turns that into the
    // end of the path.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return path.size() < 4096;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// A name the sample table can carry and the sample search accepts.
bool isTableSampleName(const std::string& name) {
    // The length must stay below kSampleNameSize, not reach it. Two dots are refused anywhere in
    // the name, so "a..b" fails too.
    return !name.empty() && name.size() < static_cast<size_t>(kSampleNameSize) &&
           name.find_first_of("/\\:\"\r\n") == std::string::npos && name.find("..") == std::string::npos;
}

// Everything the rows produce, before anything is written.
struct SMadeData {
    std::map<std::string, std::string> loose;                              // path -> bytes
    // The key is the archive's path as the makers give it. makeDerivedRows looks it up by the
    // joined folder and name of the archive's row, so both must spell it alike.
    std::map<std::string, std::vector<SPodWriterMember>> members;         // archive -> members
    std::vector<STableRow> samples;
};

bool addLooseFile(SMadeData& made, const std::string& path, const std::string& bytes, const std::string& rowName,
                  std::string& error) {
    if (!isPlainRelativePath(path)) {
        error = rowName + ": \"" + path + "\" is not a path inside the game folder";
        return false;
    }
    // emplace leaves an existing entry alone, so several rows may make the same path as long as
    // their bytes agree.
    const auto [place, added] = made.loose.emplace(path, bytes);
    if (!added && place->second != bytes) {
        error = rowName + ": " + path + " is made twice with different contents";
        return false;
    }
    return true;
}

bool addMadeFile(SMadeData& made, const SGeneratedFile& file, const std::string& rowName, std::string& error) {
    if (file.sample) {
        // Names are compared with the function that also orders the table, so two spellings it
        // treats as equal are caught here and cannot both be listed.
        for (const STableRow& other : made.samples) {
            if (compareSampleNames(other.name.c_str(), file.sample->name.c_str()) == 0) {
                error = rowName + ": the sample \"" + file.sample->name + "\" is listed twice";
                return false;
            }
        }
        if (!isTableSampleName(file.sample->name)) {
            error = rowName + ": \"" + file.sample->name + "\" is not a valid sample name";
            return false;
        }
        // Only the table entry is stored here; the bytes still go on below as a loose file or an
        // archive member.
        made.samples.push_back(*file.sample);
    }
    if (file.archive.empty()) {
        return addLooseFile(made, file.path, file.bytes, rowName, error);
    }
    // The first member of an archive creates its list. Members stay in the order the rows made
    // them, and podArchive hands them on in that order.
    std::vector<SPodWriterMember>& members = made.members[file.archive];
    for (const SPodWriterMember& member : members) {
        if (member.name == file.path) {
            error = rowName + ": " + file.archive + " gets " + file.path + " twice";
            return false;
        }
    }
    if (file.path.empty()) {
        error = rowName + ": a member of " + file.archive + " has no name";
        return false;
    }
    members.push_back({file.path, file.bytes, 0});
    return true;
}

bool makeRows(const std::vector<SFixedName>& rows, const FFixedNameMaker& maker, const SGenOptions& options,
              SMadeData& made, std::string& error) {
    for (const SFixedName& row : rows) {
        // Derived rows need what all the other rows produced, so makeDerivedRows makes them in a
        // second pass.
        if (row.family == EDataFamily::derived) {
            continue;
        }
        std::string reason;
        const std::vector<SGeneratedFile> files = maker(row, options, reason);
        // An empty result is how a maker reports failure. Its reason may be empty too, and then a
        // stock text takes its place.
        if (files.empty()) {
            error = row.name + ": " + (reason.empty() ? std::string("its maker made nothing") : reason);
            return false;
        }
        for (const SGeneratedFile& file : files) {
            if (!addMadeFile(made, file, row.name, error)) {
                return false;
            }
        }
    }
    return true;
}

std::string podArchive(const std::string& name, const std::vector<SPodWriterMember>& members) {
    SPodWriterOptions podOptions;
    podOptions.layout = EPodLayout::Pod3;
    podOptions.comment = "Veltmoor " + name;
    return buildPodArchive(podOptions, members);
}

// The sample table the loader reads: every sample, in the loader's name order.
std::string sampleTable(std::vector<STableRow> samples) {
    std::stable_sort(samples.begin(), samples.end(), [](const STableRow& a, const STableRow& b) {
        return compareSampleNames(a.name.c_str(), b.name.c_str()) < 0;
    });
    return makeSampleTable(samples);
}

// The files the derived rows stand for, made from what the other rows produced.
bool makeDerivedRows(const std::vector<SFixedName>& rows, SMadeData& made, std::string& error) {
    std::set<std::string> archives;
    bool hasSampleTable = false;
    for (const SFixedName& row : rows) {
        if (row.family != EDataFamily::derived) {
            continue;
        }
        const std::string path = joinPath(row.folder, row.name);
        std::string bytes;
        if (row.recipe == "sample table") {
            bytes = sampleTable(made.samples);
            hasSampleTable = true;
        } else if (row.recipe == "empty sample table") {
            // hasSampleTable stays as it is, because this table lists none of the samples and
            // cannot satisfy the check at the end.
            bytes = makeSampleTable({});
        } else if (row.recipe == "archive" || row.recipe == "language archive") {
            // When no row put anything into this archive, the lookup creates an empty list and the
            // archive is still built.
            std::vector<SPodWriterMember>& members = made.members[path];
            const bool hasList = std::any_of(members.begin(), members.end(), [](const SPodWriterMember& member) {
                return member.name == kMessageListName;
            });
            if (row.recipe == "language archive" && !hasList) {
                // The game cannot start without a message list; an empty one shows every key as itself.
                std::string list;
                buildMessageList(SMessageListHeader{}, {}, list);
                members.push_back({kMessageListName, list, 0});
            }
            bytes = podArchive(row.name, members);
            archives.insert(path);
        } else {
            error = row.name + ": the writer has no recipe \"" + row.recipe + "\"";
            return false;
        }
        if (!addLooseFile(made, path, bytes, row.name, error)) {
            return false;
        }
    }
    // Members whose archive has no row would be lost without a word, so they end the run. Empty
    // lists hold nothing to lose and pass.
    for (const auto& [archive, members] : made.members) {
        if (!members.empty() && archives.count(archive) == 0) {
            error = members.front().name + " goes into " + archive + ", which is not an archive of the table";
            return false;
        }
    }
    if (!made.samples.empty() && !hasSampleTable) {
        error = made.samples.front().name + " is a sample but the table has no sample table to list it";
        return false;
    }
    return true;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const char x, const char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The game finds files ignoring letter case, the exact name first: a file or folder differing from
// the path only in case stands where the exact one is absent. The path as it stands on disk: each
// part as it is found, the given spelling from the first part that is not there at all.
std::string pathOnDisk(const std::string& gameFolder, const std::string& path) {
    std::string found;
    bool present = true;
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        if (present) {
            const std::string folder = found.empty() ? gameFolder : gameFolder + "/" + found;
            std::error_code code;
            if (!fs::exists(folder + "/" + part, code)) {
                // The part counts as absent until the listing shows a match. Once one stays absent
                // nothing below it can exist, so the disk is not asked about the remaining parts.
                present = false;
                // Errors land in code and end the loop, so a folder that cannot be listed counts
                // as one without a match.
                for (fs::directory_iterator it(folder, code), last; !code && it != last; it.increment(code)) {
                    const std::string name = it->path().filename().string();
                    if (equalIgnoringCase(name, part)) {
                        part = name;
                        present = true;
                        break;
                    }
                }
            }
        }
        found += (found.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return found;
}

enum class EAction { write, unchanged, keep };

struct SPlanned {
    std::string path;
    // Points into the loose map of SMadeData, so that map must outlive the plan and keep its
    // entries.
    const std::string* bytes = nullptr;
    EAction action = EAction::write;
};

// Decides for each file whether it is written, already right, or someone else's and kept.
bool planFiles(const std::string& gameFolder, const SMadeData& made, const OwnedFiles& owned,
               std::vector<SPlanned>& plan, std::string& error) {
    for (const auto& [name, bytes] : made.loose) {
        const std::string path = pathOnDisk(gameFolder, name);
        SPlanned planned{path, &bytes, EAction::write};
        const std::string host = gameFolder + "/" + path;
        std::error_code code;
        const fs::file_status status = fs::status(host, code);
        // Anything in the way that is not a readable regular file, such as a folder of that name,
        // ends the run while no file has been written yet.
        if (fs::exists(status)) {
            std::string present;
            if (!fs::is_regular_file(status) || !readWholeFile(host, present)) {
                error = "cannot read " + path + ", which is in the way of a file of the game";
                return false;
            }
            // Equal contents count as unchanged no matter who made the file. Different contents
            // are overwritten only when the manifest lists exactly this version or
            // isEarlierBuildOutput accepts it; otherwise the file is kept.
            if (present == bytes) {
                planned.action = EAction::unchanged;
            } else if (!isOwned(owned, path, present) && !isEarlierBuildOutput(path, present)) {
                planned.action = EAction::keep;
            }
        }
        plan.push_back(planned);
    }
    return true;
}

bool makeFolders(const std::string& gameFolder, const std::string& path, std::string& error) {
    // A path without a slash lies directly in the game folder, which writeGameData has made by
    // then.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return true;
    }
    const std::string folder = gameFolder + "/" + path.substr(0, slash);
    std::error_code code;
    fs::create_directories(folder, code);
    if (code || !fs::is_directory(folder, code)) {
        error = "cannot make the folder " + path.substr(0, slash) + " for " + path + ": " +
                (code ? code.message() : std::string("a file is in the way"));
        return false;
    }
    return true;
}

}  // namespace

// Everything is first made in memory and compared with the folder, so a bad row or a blocked path
// fails before any file changes. Then come the manifest with old and new versions, the files, the
// removals and the final manifest, in that order.
bool writeGameData(const std::string& gameFolder, const std::vector<SFixedName>& rows, const FFixedNameMaker& maker,
                   const SGenOptions& options, SGameDataReport& report, std::string& error) {
    report = SGameDataReport{};
    SMadeData made;
    if (!makeRows(rows, maker, options, made, error) || !makeDerivedRows(rows, made, error)) {
        return false;
    }
    std::error_code code;
    fs::create_directories(gameFolder, code);
    if (!fs::is_directory(gameFolder, code)) {
        error = "cannot make the game folder " + gameFolder;
        return false;
    }
    const std::string manifestPath = gameFolder + "/" + kGameDataManifest;
    const OwnedFiles owned = loadManifest(manifestPath);
    std::vector<SPlanned> plan;
    if (!planFiles(gameFolder, made, owned, plan, error)) {
        return false;
    }
    // Filled before any writing, so the report names every path even when a later step fails.
    for (const SPlanned& planned : plan) {
        report.files.push_back(planned.path);
    }

    // First the list of own files with every file about to change in both versions, so that a
    // run cut short still knows all of them.
    OwnedFiles during = owned;
    // The list as it stands after a complete run: one version for each file made or already right,
    // plus own files that could not be removed.
    OwnedFiles after;
    bool changes = false;
    for (const SPlanned& planned : plan) {
        if (planned.action == EAction::keep) {
            report.kept.push_back(planned.path);
            // A kept file gets no entry in the final list. If the old list still had one, the
            // manifest must be rewritten to drop it.
            changes = changes || owned.count(planned.path) != 0;
            continue;
        }
        const SOwnedVersion version = versionOf(*planned.bytes);
        after[planned.path] = {version};
        std::vector<SOwnedVersion>& versions = during[planned.path];
        if (std::find(versions.begin(), versions.end(), version) == versions.end()) {
            versions.push_back(version);
        }
        // A file that is already right can still call for a new manifest: when the list lacks it,
        // or when it still carries two versions from a run cut short.
        changes = changes || planned.action == EAction::write || owned.count(planned.path) == 0 ||
                  owned.at(planned.path) != after[planned.path];
    }
    std::set<std::string> planned;
    for (const SPlanned& file : plan) {
        planned.insert(file.path);
    }
    // An own path that the plan no longer holds has to be removed, or at least dropped from the
    // list.
    for (const auto& [path, versions] : owned) {
        changes = changes || planned.count(path) == 0;
    }
    if (!changes) {
        // With 10 planned files of which 2 are kept, this reports 8.
        report.unchanged = static_cast<int32_t>(plan.size() - report.kept.size());
        return true;
    }
    if (!saveManifest(manifestPath, during, error)) {
        return false;
    }

    // The loop variable hides the set of the same name, which the removal loop below uses again.
    for (const SPlanned& planned : plan) {
        if (planned.action == EAction::unchanged) {
            ++report.unchanged;
            continue;
        }
        if (planned.action != EAction::write) {
            continue;
        }
        std::string reason;
        if (!makeFolders(gameFolder, planned.path, error)) {
            return false;
        }
        if (!replaceFile(gameFolder + "/" + planned.path, *planned.bytes, reason)) {
            error = "cannot write " + planned.path + ": " + reason;
            return false;
        }
        ++report.written;
    }

    // Own files that no row makes any more (a renamed row, music in its other form) go; a file
    // someone changed since is theirs and stays.
    for (const auto& [path, versions] : owned) {
        if (planned.count(path) != 0) {
            continue;
        }
        const std::string host = gameFolder + "/" + path;
        std::string present;
        // The contents are read afresh and checked against the old list before removal. A file
        // that fails the check stays, and since it has no entry in the final list the writer stops
        // tracking it.
        if (fs::is_regular_file(host, code) && readWholeFile(host, present) && isOwned(owned, path, present)) {
            if (std::remove(host.c_str()) != 0) {
                // The entry is carried over so that the next run tries the removal again; the
                // failure does not fail this run.
                after[path] = versions;
                continue;
            }
            ++report.removed;
        }
    }
    // Reached only after every write succeeded. An earlier return leaves the list with both
    // versions on disk.
    return saveManifest(manifestPath, after, error);
}

// The chosen rows are the whole table for this call, so own files in the folder that belong to
// other rows are removed. needs must also let through the archive or sample table that a chosen
// row depends on, or makeDerivedRows refuses the set.
bool writeStartRows(const std::string& gameFolder, const std::function<bool(const SFixedName& row)>& needs,
                    std::string& error) {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (needs(row)) {
            rows.push_back(row);
        }
    }
    SGenOptions options;
    options.small = true;
    options.encoder = false;
    SGameDataReport report;
    return writeGameData(gameFolder, rows, makeFixedName, options, report, error);
}

bool writeGameData(const std::string& gameFolder, const SGenOptions& options, SGameDataReport& report,
                   std::string& error) {
    return writeGameData(gameFolder, fixedNames(), makeFixedName, options, report, error);
}
