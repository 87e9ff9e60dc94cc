// Writes the seed inputs of the fuzz targets into <folder>/<target>_seeds, made by the project's
// own writers.
#include "core/game/game.h"
#include "core/game/saveGames.h"
#include "engine/CImageFile.h"
#include "engine/podwriter.h"
#include "platform/sysstore.h"
#include "support/CInStreamMemory.h"
#include "support/CLZWCompress.h"
#include "support/COutStreamMemory.h"
#include "support/msglistwriter.h"
#include "tools/course/coursewriter.h"
#include "tools/datafile/datafilewriter.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/events/eventstatewriter.h"
#include "tools/fontmaker/fontmaker.h"
#include "tools/lipsync/lipwriter.h"
#include "tools/mission/batwriter.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/maulerwriter.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/daemwarwriter.h"
#include "tools/mission/mechwriter.h"
#include "tools/mission/mutatewriter.h"
#include "tools/mission/nestwriter.h"
#include "tools/mission/geminiwriter.h"
#include "tools/mission/boxactorwriter.h"
#include "tools/mission/chainwriter.h"
#include "tools/mission/flamewriter.h"
#include "tools/mission/glasswriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/soldierwriter.h"
#include "tools/mission/thulewriter.h"
#include "tools/mission/vampirewriter.h"
#include "tools/mission/tvbatwriter.h"
#include "tools/models/modelwriter.h"
#include "tools/mp3/mp3writer.h"
#include "tools/package/CPackageWriter.h"
#include "tools/physics/clothwriter.h"
#include "tools/physics/jugwriter.h"
#include "tools/physics/simboxwriter.h"
#include "tools/script/scriptdata.h"
#include "tools/script/scriptwriter.h"
#include "tools/skeleton/skeletonwriter.h"
#include "tools/sound/CSoundWriter.h"
#include "tools/textures/texwriter.h"
#include "tools/vcr/vcrwriter.h"
#include "wincore/savegame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string sampleText(const int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "the room " + std::to_string(i % 13) + " behind the portal\n";
    }
    return text;
}

// Runs a whole text through one compressor and returns the stream. The capacity and the literal
// width must be the ones the caller encodes in the seed's head bytes, because the fuzz target sets
// up its side from those bytes and not from anything written here.
std::string compressed(const std::string& text, const int32_t capacity, const int32_t literalWidth) {
    CLZWCompress compress(capacity, literalWidth);
    compress.reset();
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    COutStreamMemory out;
    compress.process(in, out);
    compress.finish(out);
    // The length is read after finish(), which may still add output. Building the string from a
    // pointer and a length keeps zero bytes inside the stream; a plain C string conversion would
    // stop at the first one.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Makes the target's folder when its first seed is written and replaces a seed of the same name,
// so the tool can be run again over an existing folder. A file that cannot be opened leaves the
// stream in a failed state and gives false, which callers gather in their ok flag; a folder that
// cannot be made throws instead.
bool writeSeed(const std::filesystem::path& folder, const char* const name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The two bytes ahead of a creature block: the class index in the fuzz target's table, then the
// class version - 1.
std::string creatureSeedHead(const int32_t classIndex, const int32_t version) {
    // The brace form builds the string from a list of two characters, so zero bytes are kept.
    // Class index 0 at version 1 gives two zero bytes, and class index 17 at version 1 gives 0x11
    // 0x00. The version must be at least 1.
    return std::string{static_cast<char>(classIndex), static_cast<char>(version - 1)};
}

// A file that does not exist reads as an empty string, not as an error. rawImage() leans on this,
// since which of its side files exist depends on the kind of image saved.
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// RAW input: the lengths of the ".act" and ".opa" parts (0xFFFF: missing), the parts, the image.
std::string rawSeed(const std::string& act, const std::string& opa, const std::string& raw, const bool withAct,
                    const bool withOpa) {
    // Two bytes, low byte first: a part of 768 bytes gives 0x00 0x03. A present part must be
    // shorter than 0xFFFF bytes, both to fit and to stay distinct from the mark for a missing one.
    // An empty but present part gives 0, which is a different case from missing.
    const auto length = [](const bool present, const std::string& part) {
        const size_t value = present ? part.size() : 0xFFFF;
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    };
    // The flags that choose the length fields also choose the bytes. If a part marked as missing
    // were still appended, its bytes would be taken for the start of whatever follows.
    return length(withAct, act) + length(withOpa, opa) + (withAct ? act : "") + (withOpa ? opa : "") + raw;
}

// Saves a 32 x 32 image as RAW in the current folder: 8-bit (with an opacity plane when asked) or
// 32-bit; the ".act", ".opa" and ".raw" bytes.
bool rawImage(const int32_t bits, const bool opacity, std::string& act, std::string& opa, std::string& raw) {
    CImageFile image;
    // allocate() takes no arguments, so the size, the depth and the alpha kind have to be in the
    // fields before it is called.
    image.width = 32;
    image.height = 32;
    image.bitsPerPixel = bits;
    image.alphaKind = opacity ? CImageFile::kOpacityPlane : CImageFile::kNoAlpha;
    if (image.allocate() != 1) {
        return false;
    }
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // x * 8 and y * 8 reach 248 at most, so neither spills into a neighbouring byte. The
            // top byte is 0x80 throughout. Pixel (31, 2) becomes 0x80F80010. The same 32-bit
            // colour is handed over for both depths.
            image.setPixel(x, y, 0x80000000u | static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8));
            // The plane is there only when it was asked for. The product is cut to a byte, so the
            // values wrap: at (31, 31) it is 961, stored as 193. That gives the plane many
            // different values where a constant one would give a single value.
            if (image.opacity != nullptr) {
                image.opacity[y * image.opacityPitch + x] = static_cast<uint8_t>(x * y);
            }
        }
    }
    // 768 bytes are filled with 0 to 255 three times over. The 32-bit image gets them as well,
    // since the palette array is written without a test of the depth.
    for (int32_t i = 0; i < 768; ++i) {
        image.palette[i] = static_cast<uint8_t>(i);
    }
    // The function is called twice in the same folder, first for the 8-bit image and then for the
    // 32-bit one. Without the removal the second call could read back the side files of the first
    // and pass them off as its own.
    std::filesystem::remove("seed.act");
    std::filesystem::remove("seed.opa");
    // save() is given only a buffer for its message, so the file name must be set on the image
    // beforehand. On failure that message goes to stderr and the caller's three strings stay as
    // they were.
    image.setFileNameKeepImage("seed.raw");
    char message[256];
    if (image.save(message, sizeof(message)) != 1) {
        std::fprintf(stderr, "fuzzseeds: %s\n", message);
        return false;
    }
    act = readWhole("seed.act");
    opa = readWhole("seed.opa");
    raw = readWhole("seed.raw");
    return true;
}

// Seeds that need files of the program's own writers: written in a scratch folder, then read.
bool writeFileSeeds(const std::filesystem::path& base) {
    // The scratch folder is emptied before use so that files of an earlier, interrupted run are
    // not read as fresh output. It is then made the current folder, because several writers below
    // work with names relative to it, and the old current folder is kept in home for the way back.
    const std::filesystem::path scratch = base / "seed_scratch";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    bool ok = true;

    const std::filesystem::path raw = base / "raw_seeds";
    std::string act;
    std::string opa;
    std::string pixels;
    // &= evaluates its right side even when ok is already false, unlike &&. One failed seed
    // therefore does not keep the later ones from being written, and the failure is still reported
    // at the end.
    ok &= rawImage(8, true, act, opa, pixels);
    ok &= writeSeed(raw, "opacity", rawSeed(act, opa, pixels, true, true));
    // The same 8-bit image serves two seeds. Here the opacity part is marked as missing although
    // it was saved, which gives the reader a palette without an opacity file.
    ok &= writeSeed(raw, "noopacity", rawSeed(act, opa, pixels, true, false));
    // The three strings are overwritten with the parts of the 32-bit image, so the two 8-bit seeds
    // have to be written before this call. Both side parts are marked as missing in the seed that
    // follows.
    ok &= rawImage(32, false, act, opa, pixels);
    ok &= writeSeed(raw, "truecolour", rawSeed(act, opa, pixels, false, false));

    // Save input: two bytes choosing where the record is split, then the file.
    const std::filesystem::path save = base / "savegame_seeds";
    // The sizes cover an empty record, a short one and one longer than 255 bytes. Each round saves
    // under the same file name, so the file is read back before the next round replaces it.
    for (const int32_t dataSize : {0, 37, 600}) {
        SSaveGameEntry entry;
        std::snprintf(entry.fileName, sizeof(entry.fileName), "GAME0001.SAV");
        std::snprintf(entry.description, sizeof(entry.description), "Mission %d, the chapel", dataSize);
        // The writer gets the record as a bare pointer, so dataSize is the length it has to go by
        // and must match the vector's size. With size 0 there is no byte to point to.
        entry.dataSize = dataSize;
        std::vector<uint8_t> record(static_cast<size_t>(dataSize));
        for (size_t i = 0; i < record.size(); ++i) {
            // The bytes step by 7 and wrap: byte 36 is 252 and byte 37 is 3. The record of 37
            // bytes thus ends just before the first wrap, and the one of 600 bytes wraps many
            // times.
            record[i] = static_cast<uint8_t>(i * 7);
        }
        // A failed save skips the seed. The file on disk could still be that of the previous
        // round, and reading it would give a seed whose name does not match its content.
        if (writeSaveGame(kSaveDeviceDisk, &entry, 0, record.data()) != kStorageOk) {
            ok = false;
            continue;
        }
        // The split bytes are a third of the size and 0: 0, 12 and 200 for the three records. A
        // size of 768 or more would no longer fit its third into the one byte.
        const std::string split{static_cast<char>(dataSize / 3), 0};
        ok &= writeSeed(save, ("save" + std::to_string(dataSize)).c_str(), split + readWhole("savegame/GAME0001.SAV"));
    }

    // XDG_CONFIG_HOME has to point at the scratch folder before the first store call, so that the
    // store file is made there and not among the user's own settings. The setting lasts for the
    // rest of the process.
    const std::filesystem::path store = base / "sysstore_seeds";
    ::setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    plat::sysstore::writeString("Software\\Veltmoor", "Flip on VBlank", "1");
    // The store grows with each writeString call. It is read here with one value and again below
    // with three, so the order of writes and reads decides what each seed holds.
    ok &= writeSeed(store, "one", readWhole(plat::sysstore::storePath()));
    // The value holds a tab, a line break and a closing backslash, characters a line-based text
    // store has to escape. The next entry has an empty name and an empty value under a second key.
    plat::sysstore::writeString("Software\\Veltmoor", "Driver", "tab\there\nline\\");
    plat::sysstore::writeString("other", "", "");
    ok &= writeSeed(store, "three", readWhole(plat::sysstore::storePath()));

    // Font descriptors as the font maker writes them.
    const std::filesystem::path font = base / "font_seeds";
    // One row per descriptor: the seed's name, the pixel height, the first and last character code
    // (both included) and the smoothing switch. The rows cover 95 codes, 96 codes and a range of a
    // single one, where first equals last.
    struct SFontSeed {
        const char* name;
        int32_t height;
        int32_t first;
        int32_t last;
        bool smooth;
    };
    for (const SFontSeed& seed : {SFontSeed{"ascii", 12, 32, 126, true}, SFontSeed{"latin", 20, 160, 255, false},
                                  SFontSeed{"one", 8, 65, 65, true}}) {
        SFontMakerOptions options;
        options.pixelHeight = seed.height;
        options.first = seed.first;
        options.last = seed.last;
        options.smooth = seed.smooth;
        // Both output files sit in the scratch folder and are replaced by each round. Only the
        // descriptor becomes a seed; the page image is made because the font maker writes the two
        // together, and it goes away with the folder.
        options.descriptorPath = (scratch / "seed.fnt").string();
        options.pagePath = (scratch / "seed.tif").string();
        std::string error;
        if (!makeBitmapFont(options, error)) {
            std::fprintf(stderr, "fuzzseeds: %s\n", error.c_str());
            ok = false;
            continue;
        }
        ok &= writeSeed(font, seed.name, readWhole(options.descriptorPath));
    }

    // The current folder is restored first because the scratch folder is about to be deleted, and
    // code that runs later should not be left standing in a removed folder. Failures above only
    // clear ok and go on, so they reach this cleanup too.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
    return ok;
}

// The mission fuzz target's classes and a block of its TestThing at version 3 (one line of each
// property kind), as the mission tests build them.
std::vector<std::pair<std::string, int32_t>> missionClasses() {
    // The order matters. Code in main() changes versions by position: entry 3 is the hero
    // placeholder, 6 the character, 8 the hero and the last one the main character. New classes
    // are best added by the callers with emplace_back, as they do now, since an insertion here
    // would shift those positions unnoticed.
    return {{"CBraskActor", 14}, {"TestThing", 3},     {"TestDoor", 9},       {"CHeroPlaceholder", 4},
            {"TestHero", 1},     {"TestPooled", 1},    {"CCharacter", 16},    {"TestWalker", 1},
            {"CHero", 14},       {"CMainCharacter", 2}};
}

// Builds a base block at version 14, the version missionClasses() lists for CBraskActor, followed
// by the class's own lines. The calls below run in the order the lines stand in the block. An
// empty attached name gives a base block without attached actors, while ref is written in either
// case.
missionwriter::CBlock missionThing(const int32_t set, const std::string& ref, const std::string& attached) {
    missionwriter::CBlock block;
    missionwriter::SBaseProps base;
    base.setIndex = set;
    base.x = 4.0f;
    base.group = "grp";
    if (!attached.empty()) {
        base.attached = {attached};
    }
    missionwriter::baseProps(block, 14, base);
    // Each call adds to the block and returns it, so the chain reads like the text it makes. The
    // motion and box groups are opened and closed by hand around lines given as they stand, and an
    // open() without its close() would put the lines after it inside the group.
    block.floatValue(1.5f, "f")
        .intValue(-7, "i")
        .boolValue(true, "b")
        .string("hi", "text")
        .localized("hallo", "localized")
        .vector(1.0f, 2.0f, 3.0f, nullptr)
        .quaternion(0.5f, 0.5f, 0.5f, 0.5f, "q")
        .actorRef(ref, "ref")
        .string("door.3dm", "keyModel")
        .string("body", "deformable")
        .partStatus({1, 0, 1, 1}, "parts")
        .clothList({"cape.cl"}, "cloth")
        .ruleList({{"isDead(Gate)", "raise(done)"}}, "rules")
        .open("motion")
        .line("9")
        .close()
        .open("box")
        .line("box 4")
        .close()
        .intValue(5, "extra");
    return block;
}

}  // namespace

// Takes the output folder as its one argument. The seeds are fixed data, without random choices,
// so two runs of the same build are meant to give the same corpus. The exit status is 2 for a
// wrong call, 1 when a seed could not be made or written and 0 otherwise.
int main(const int argc, char** const argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds <folder>\n");
        return 2;
    }
    const std::filesystem::path base = argv[1];
    bool ok = true;

    // Event state texts of every version, command strings and conditions of the event list.
    const std::filesystem::path eventstate = base / "eventstate_seeds";
    // The state puts one entry into each table it fills, so that a reader has something to parse
    // for every kind. The same state is written for versions 1 to 5, and the seeds therefore
    // differ only by what the format version changes.
    eventstatewriter::SEventState state;
    state.raised = {"RAISED"};
    state.current = {"NOW"};
    state.persistent = {"DOOROPEN"};
    state.timers = {{2.5f, "alarm"}};
    state.counters = {{4, "kills"}};
    state.actorVariables = {{"@who", "guard"}};
    state.gameFlags = {"METBOSS"};
    for (int32_t version = 1; version <= 5; ++version) {
        ok &= writeSeed(eventstate, ("v" + std::to_string(version)).c_str(), eventstatewriter::writeEventState(state, version));
    }
    // Save records as the writer makes them: texts (first byte even) and whole blobs (odd).
    const std::filesystem::path saverecord = base / "saverecord_seeds";
    // One record serves both forms, text and blob. The two flag names and the file name are copied
    // with snprintf, which cuts a text to its field and always ends it with a zero byte.
    SSaveRecord saved;
    std::snprintf(saved.msnFilename, sizeof saved.msnFilename, "%s", "la_church.msn");
    saved.health = 640.5f;
    saved.bloodlust = 0.25f;
    saved.gameplayTime = 3723.0f;
    saved.weaponSelection = 2;
    saved.holsterSlots[0] = 3;
    saved.holsterSlots[1] = -1;
    saved.weaponCount = 2;
    saved.weapons[0] = {4, 17, 0};
    saved.weapons[1] = {30, 2, 5};
    saved.gameFlagCount = 2;
    std::snprintf(saved.gameFlags[0], sizeof saved.gameFlags[0], "%s", "bridgeDown");
    std::snprintf(saved.gameFlags[1], sizeof saved.gameFlags[1], "%s", "combatModeHard");
    saved.difficulty = 2;
    saved.targetCount = 2;
    saved.targets[0] = 4;
    saved.targets[1] = 30;
    // In the second round only the count drops to 0; the two weapons set above stay in the array.
    // The record then says it has none while the entries still hold data, so a writer must go by
    // the count.
    for (const int32_t weapons : {2, 0}) {
        saved.weaponCount = weapons;
        COutStreamMemory text;
        writeSaveRecord(saved, text);
        const std::string name = "weapons" + std::to_string(weapons);
        // The head byte is built with std::string(1, '\0') because a literal "\0" would be taken
        // as an empty C string and add nothing. The low bit of this byte is what tells a text from
        // a blob.
        ok &= writeSeed(saverecord, (name + "text").c_str(),
                        std::string(1, '\0') + std::string(reinterpret_cast<const char*>(text.data()), text.length()));
        // writeSaveBlob() gets only a pointer, so the buffer must already have the full
        // kSaveBlobSize bytes. The vector starts zeroed, which keeps bytes the writer may leave
        // alone the same from run to run.
        std::vector<uint8_t> blob(kSaveBlobSize);
        writeSaveBlob(blob.data(), saved);
        ok &= writeSeed(saverecord, (name + "blob").c_str(),
                        std::string(1, '\1') + std::string(blob.begin(), blob.end()));
    }
    // A version 3 text: the fields of later versions keep what the record held.
    ok &= writeSeed(saverecord, "version3text",
                    std::string(1, '\0') +
                        "// Veltmoor save game file.  abcdefghijklmnopqrst\n// version\n3\n// msnFilename\n"
                        "la_church.msn\n// health, bloodlust\n500, 0.5\n// gameplay time\n90\n// weapon count\n1\n"
                        "// weapon list: type, ammo, hand\n3, 12, 1\n// game flag count, list\n1\nbridgeDown\n");
    const std::filesystem::path scb = base / "scb_seeds";
    const std::filesystem::path scripttext = base / "scripttext_seeds";
    // The script uses an init section, an if with an else, a subroutine with its return, a forward
    // jump and waits. The compiled seeds and the text seed are made from this one source, so both
    // readers start from the same commands.
    const char* const scriptSource =
        ":initSection\nflagOn(init)\n:initSectionEnd\nif(init)\n{\ngosub sub\n}\nelse\nwait(0.5)\n"
        "waitFor(init)\ngoto done\n:sub\nsetActorVariable(@x, guard)\nreturn\n:done\nidle\nend\n";
    ok &= writeSeed(scb, "script", scriptwriter::compile(scriptSource));
    ok &= writeSeed(scb, "empty", scriptwriter::compile(""));
    // The damage is applied by the compiler's own writer: one seed lacks the closing zero byte,
    // the next claims more than the file holds. The rest of each file stays well formed, which
    // lets a reader get as far as the damaged spot.
    ok &= writeSeed(scb, "nonul", scriptwriter::compile(scriptSource, scriptwriter::EDamage::noFinalNul));
    ok &= writeSeed(scb, "count", scriptwriter::compile(scriptSource, scriptwriter::EDamage::countTooLarge));
    ok &= writeSeed(scripttext, "script", scriptSource);
    // A script without an end: the jump goes back to the label above it, so whoever runs it needs
    // a bound on the number of steps.
    ok &= writeSeed(scripttext, "loop", ":top\nflagOn(x)\ngoto top\n");
    // An unknown word stands between the commands that turn the syntax check off and on again, and
    // the label "a" is given twice after the check is back on.
    ok &= writeSeed(scripttext, "checks", "syntaxCheckOff\nfoo\nsyntaxCheckOn\n:a\n:a\nsetTimeFactor(2, 1)\nend\n");
    // The variable name has 31 characters with its "@", or 32 bytes with a closing zero. It is set
    // twice so that the second line has to find the entry the first one made, which fails if a
    // name was cut short on storing but compared in full.
    ok &= writeSeed(scripttext, "longvariable",
                    "setActorVariable(@a23456789012345678901234567890, guard)\n"
                    "setActorVariable(@a23456789012345678901234567890, guard)\nend\n");
    // Waits and health shares that are no finite number, and waits below none, are line errors;
    // health shares beyond none and full are held to them.
    ok &= writeSeed(scripttext, "refusals",
                    "wait(nan)\nwait(-inf)\nwait(-1)\nsetCharacterHealth(guard, nan)\nsetCharacterHealth(guard, inf)\n"
                    "setCharacterHealth(guard, -0.5)\nsetCharacterHealth(guard, 1e30)\nwait(1e39)\nend\n");
    ok &= writeSeed(scripttext, "nonfinite",
                    "setWalkTimeout(guard, nan)\nsetDeathAltitude(-inf)\nmovePlatform(lift, 0.5, inf)\n"
                    "setEyes(guard, 1, 2, nan)\nend\n");
    const std::filesystem::path lip = base / "lip_seeds";
    // One packed mouth track is shared by the sound, the negative-size and the short-data seeds,
    // so the damaged files differ from the good one only by their damage.
    const std::string mouth = lipwriter::packMouthValues({0, 3, 7, 15, 10, 4, 1});
    ok &= writeSeed(lip, "track", lipwriter::lipFile(mouth));
    ok &= writeSeed(lip, "empty", lipwriter::lipFile(""));
    ok &= writeSeed(lip, "negative", lipwriter::lipFile(mouth, lipwriter::EDamage::negativeSize));
    ok &= writeSeed(lip, "short", lipwriter::lipFile(mouth, lipwriter::EDamage::shortData));
    const std::filesystem::path course = base / "course_seeds";
    // Each key is a position and a rotation of four numbers. All three rotations have unit length
    // to within rounding: 0.7071 squared is about 0.5, and two of them add up to 1.
    const std::vector<coursewriter::SKey> keys = {
        {{0, 0, 0}, {1, 0, 0, 0}}, {{10, 0, 0}, {0.7071f, 0, 0, 0.7071f}}, {{10, 10, 2}, {0, 0, 0, 1}}};
    ok &= writeSeed(course, "closed", coursewriter::courseText(keys, true));
    ok &= writeSeed(course, "open", coursewriter::courseText(keys, false));
    // A closed course with a single key has no second point to run to, so the step from the last
    // key back to the first has length 0.
    ok &= writeSeed(course, "one", coursewriter::courseText({keys[0]}, true));
    ok &= writeSeed(course, "short", coursewriter::courseText(keys, true, coursewriter::EDamage::shortFile));
    ok &= writeSeed(scripttext, "speech",
                    "setSayTimeOverride(0.5)\nsay(guard, 1.5, Halt)\ndbSay(intro)\nsetSpeaker(guard)\nstartSay(none, x.wav, Hi)\n"
                    "dbTimedDisplay(intro, 0.5, 2)\nfade(255, 0, 0, 0, 1)\nletterbox(bottom)\nmenuReset()\n"
                    "menuAddItem(intro, ev)\nmenuRun(intro)\ndisplay(x)\ntimedDisplay(2, y)\nend\n");
    // Script text databases and state texts, good and damaged.
    const std::filesystem::path scriptdb = base / "scriptdb_seeds";
    // The tag "intro" occurs twice, one line has no speaker and one tag is a path with a folder.
    // The damaged databases below are made from the same lines.
    const std::vector<scriptdata::SDbLine> dbLines = {
        {"intro", "guard", "Halt, who goes there?"}, {"dir/Intro2.wav", "", "No speaker"}, {"intro", "none", "Again"}};
    ok &= writeSeed(scriptdb, "lines", scriptdata::writeDatabase(dbLines));
    ok &= writeSeed(scriptdb, "nolineend", scriptdata::writeDatabase(dbLines, scriptdata::EDbDamage::noFinalLineEnd));
    ok &= writeSeed(scriptdb, "nocomma", scriptdata::writeDatabase(dbLines, scriptdata::EDbDamage::noSecondComma));
    ok &= writeSeed(scriptdb, "longtag", scriptdata::writeDatabase(dbLines, scriptdata::EDbDamage::longTag));
    const std::filesystem::path scriptstate = base / "scriptstate_seeds";
    scriptdata::SScriptState scriptState;
    scriptState.message = "Hello";
    scriptState.speaker = "guard";
    scriptState.nextCmd = 2;
    scriptState.callStack = {1, 4};
    ok &= writeSeed(scriptstate, "state", scriptdata::writeState(scriptState));
    ok &= writeSeed(scriptstate, "unclosed", scriptdata::writeState(scriptState, scriptdata::EStateDamage::unclosedMessage));
    // The stack now has nine entries, each with the value 1. Message, speaker and next command
    // stay as in the seeds above, so the depth of the stack is the only change.
    scriptState.callStack.assign(9, 1);
    ok &= writeSeed(scriptstate, "deep", scriptdata::writeState(scriptState));
    const std::filesystem::path eventcommand = base / "eventcommand_seeds";
    // Blanks stand before and after the separators, one name begins with a dot, and the last entry
    // has no separator after it.
    ok &= writeSeed(eventcommand, "events", "a; b ;.door1open; none");
    // More named sound handles than the list keeps.
    std::string handles;
    // The bound is included, so the handles are h0 to h20, 21 in all. The raise command behind
    // them shows whether the list still goes on after the handle table has filled up.
    for (int32_t i = 0; i <= 20; ++i) {
        handles += "playSfx(boom.wav, h" + std::to_string(i) + "); ";
    }
    ok &= writeSeed(eventcommand, "sfxhandles", handles + "raise(after)");
    ok &= writeSeed(eventcommand, "nonfinite",
                    "setWaterHeight(nan); setAmbientLight(50, inf); shakeCamera(nan, 1); warpTo(guard, 1,nan,2); "
                    "setTimer(alarm, inf); createExplosion(1, nan, 3, fire)");
    ok &= writeSeed(eventcommand, "flags", "flagOn(x); flagOff(doorOpen); gameFlagOn(won); gameFlagOff(won)");
    // "setTimerX" begins with the name of a real command, which a match by prefix alone would
    // accept. The command before it has a stray word after its closing bracket.
    ok &= writeSeed(eventcommand, "timers", "setTimer(alarm, 5); setRealTimer(clock, 0.5) extra; setTimerX(a, 1)");
    // The counter name appears with and without blanks around it, and the last command lacks its
    // second argument.
    ok &= writeSeed(eventcommand, "counters", "setCounter(kills, 3); incCounter(kills); decCounter( kills ); setCounter(kills)");
    ok &= writeSeed(eventcommand, "actors", "deleteActor(guard); createActor(@who); deleteActor(nobody); createActor($)");
    ok &= writeSeed(eventcommand, "world",
                    "setFog(1, 2, 3, 4, 5, 2); setAmbientLight(100, 1); setWaterHeight(3, 1); setWeather(rain);"
                    "lightning(); enableVolumetricFog(true); setSkyBoxTextureBaseName(none); resetGore()");
    ok &= writeSeed(eventcommand, "characters",
                    "hurtActor(guard, fire, 5); killCharacter(guard, drown, 1, 2, 3, 90); warpTo(guard, 1,2,3,4);"
                    "controlCharacter(guard, 7); setActorBool(guard, spectralFlag, true); dropItem(guard, 0)");
    ok &= writeSeed(eventcommand, "screen",
                    "setCameraModeOrbit($, 1, 2, 3, 4, 5); insetWindowCreate(0, 0, 320, 240); displayBitmap(map, 2);"
                    "setComboLevel(2, 3); playSfx(cueSting.wav, sting); killSfx(sting, 1); createExplosion(2, $, 5, fire)");
    const std::filesystem::path condition = base / "condition_seeds";
    // Single and doubled operators are mixed here, with a negated group in brackets and a constant
    // in capitals at the end.
    ok &= writeSeed(condition, "grammar", "a | b & !(c && doorOpen) || TRUE");
    // The comparison is written with and without blanks around the operator, and once with a
    // number on both sides.
    ok &= writeSeed(condition, "cmp", "cmp( kills >= 3 ) & cmp(3 < 4) | cmp(x>=3)");
    ok &= writeSeed(condition, "actors", "isDead(@who, deadOrNonExist) & exists(guard) & isVictim(guard) & isOfType($, CHero)");
    // The commas inside the braces must not split the arguments: isInRange has three here, and the
    // second is a whole position. The last condition ends its room name with a wildcard.
    ok &= writeSeed(condition, "places", "isInRange(guard, {0, 0, 9}, 10) | isFacing(guard, kessa, 90) | isInRoom(guard, r*)");
    ok &= writeSeed(condition, "misc", "testActorBool(guard, spectralFlag) | randBool(0.5) | isSfxActive(rain) | isLightOn(x)");

    // Recorded input: an empty recording and one of three frames with buttons.
    const std::filesystem::path vcr = base / "vcr_seeds";
    ok &= writeSeed(vcr, "empty", vcrwriter::vcrBinary({}));
    // The three frames have different lengths and reach both ends, 1 and -1, of a value. Their
    // button words are a single bit, no bit, and the 25 lowest bits set together.
    ok &= writeSeed(vcr, "three", vcrwriter::vcrBinary({{0.1f, 1.0f, 0.5f, 0.0f, 0.0f, 8u},
                                                        {0.02f, 0.0f, 0.0f, 1.0f, -1.0f, 0u},
                                                        {0.3f, -1.0f, 0.0f, 0.0f, 0.0f, 0x1FFFFFFu}}));

    // LZW input: literal width - 1, capacity step (capacity = 2^width + 61 x step), split point,
    // then the stream.
    const std::filesystem::path lzw = base / "lzw_seeds";
    // Forty lines of plain ASCII. The text can therefore also go through the 7-bit compressor
    // below, which has no literal for a byte of 0x80 or more.
    const std::string text = sampleText(40);
    // The head is built with an explicit length of 3, because a zero byte, as in the next seed,
    // would end a C string early. The capacity passed to compressed() repeats the formula with the
    // step of the second byte: 0x40 is 64, so it is 256 + 64 * 61 = 4160. If the two disagree, the
    // stream no longer fits its head.
    ok &= writeSeed(lzw, "text8", std::string("\x07\x40\x10", 3) + compressed(text, 256 + 0x40 * 61, 8));
    // Step 0 gives a capacity of 256, as many entries as there are 8-bit literals, which is the
    // smallest table this head can ask for.
    ok &= writeSeed(lzw, "small8", std::string("\x07\x00\x05", 3) + compressed(text, 256, 8));
    ok &= writeSeed(lzw, "text7", std::string("\x06\x10\x33", 3) + compressed(text, 128 + 0x10 * 61, 7));
    // A run of one letter makes each new phrase the previous one plus the same letter. That is the
    // case in which an LZW stream uses a code before the reader has finished defining it. The
    // capacity is 256 + 32 * 61 = 2208.
    ok &= writeSeed(lzw, "run", std::string("\x07\x20\x01", 3) + compressed(std::string(2000, 'a'), 256 + 0x20 * 61, 8));

    const std::filesystem::path package = base / "package_seeds";
    // The chunks have different tags and sizes, with bodies that are only placeholders and no real
    // textures or models. What the seed offers is the walk over the chunk headers up to the end
    // mark.
    ok &= writeSeed(package, "all",
                    CPackageWriter()
                        .addChunk(CPackageWriter::tag("1tex"), "wall.tex", "texture bytes")
                        .addChunk(CPackageWriter::tag("_smf"), "door.smb", std::string(100, 'm'))
                        .addChunk(CPackageWriter::tag("_skl"), "kessa.skb", "bones")
                        .addChunk(CPackageWriter::tag("smpl"), "step.wav", "RIFF")
                        .addEnd()
                        .bytes());
    ok &= writeSeed(package, "end", CPackageWriter().addEnd().bytes());
    // A tag of no known kind with an empty body: the walk has to step over a chunk of length 0 and
    // still find the end mark behind it.
    ok &= writeSeed(package, "unknown", CPackageWriter().addChunk(CPackageWriter::tag("zzzz"), "z", "").addEnd().bytes());

    const std::filesystem::path datafile = base / "datafile_seeds";
    // One leaf of each kind, joined into a string that the nested seeds below reuse. The string
    // leaf gets a width of 8 for a text of three letters, so it has room to spare.
    const std::string leaves = dataInts(dataTag("ints"), {1, 2, 3}) + dataFloats(dataTag("flts"), {0.5f}) +
                               dataVectors(dataTag("vecs"), {{1, 2, 3}}) + dataText(dataTag("text"), "hello") +
                               dataString(dataTag("strs"), "abc", 8) + dataRaw(dataTag("raws"), "raw bytes");
    ok &= writeSeed(datafile, "leaves", dataFile(leaves));
    // The inner block stands inside the outer one, and the same leaves follow after both are
    // closed. A reader that loses its place when leaving a block would misread those last leaves.
    ok &= writeSeed(datafile, "nested", dataFile(dataBlock(dataTag("blk1"), leaves + dataBlock(dataTag("blk2"), leaves)) + leaves));
    std::string deep = leaves;
    // Each round wraps what is there in one more block, so round 0 makes the innermost one,
    // "blk1", and round 7 the outermost, "blk2". The leaves end up eight levels deep.
    for (int i = 0; i < 8; ++i) {
        deep = dataBlock(dataTag(i % 2 == 0 ? "blk1" : "blk2"), deep);
    }
    ok &= writeSeed(datafile, "deep", dataFile(deep));

    // Archives in every layout, with a dependency, an audit record and members, and empty ones.
    const std::filesystem::path pod = base / "pod_seeds";
    // The members are one with data in a folder, one at the top level and one without any data.
    // Folder parts use backslashes and the names mix upper and lower case.
    const std::vector<SPodWriterMember> members = {
        {"art\\rock.tga", "rock texels", 100}, {"msglist.txt", "x\n0\n", 200}, {"Models\\A.SMB", "", 300}};
    // The options are filled in the same way for each layout, including the ones a layout may have
    // no place for. The number in the seed's name is the value of the enumerator, so reordering
    // the enumeration would rename the files.
    for (const EPodLayout layout : {EPodLayout::Version1, EPodLayout::Pod2, EPodLayout::Pod3, EPodLayout::Epd}) {
        SPodWriterOptions options;
        options.layout = layout;
        options.comment = "seed";
        options.auditRecords = {"audit"};
        // The list is resized before its first element is written to, since the lines below assign
        // through index 0.
        options.dependencies.resize(1);
        options.dependencies[0].order = -1;
        options.dependencies[0].required = 1;
        std::snprintf(options.dependencies[0].path, sizeof(options.dependencies[0].path), "input.pod");
        const std::string suffix = std::to_string(static_cast<int>(layout));
        ok &= writeSeed(pod, ("layout" + suffix).c_str(), buildPodArchive(options, members));
        // No members, but the options are unchanged, so the comment, the audit record and the
        // dependency are still passed along.
        ok &= writeSeed(pod, ("empty" + suffix).c_str(), buildPodArchive(options, {}));
    }

    const std::filesystem::path ini = base / "ini_seeds";
    ok &= writeSeed(ini, "main",
                    "[Graphics]\r\ngamePIXX=640\r\ngameBrightness=0.5\r\nrendererDLLPath=vyxgl.dll\r\n"
                    "[Control]\r\nkeyButton3=57\r\n[game]\r\nlanguage=DE\r\n");
    // This one mixes both kinds of line end and holds a section with a leading blank, a key
    // without "=", a "=" without a key, a section named twice, a doubled "=" and a last section
    // without a line end.
    ok &= writeSeed(ini, "odd", " [A]\nkey\n=value\n[A]\nkey==x\r\n[B]");
    ok &= writeSeed(ini, "empty", "");
    // The numbers are negative or far too large for an index in places, so whoever uses them to
    // look up a button or an axis has to check their range first.
    ok &= writeSeed(ini, "control",
                    "[Control]\r\ngameControl=-3\r\ngamepadButton3=32\r\ngamepadButton6=100000\r\n"
                    "gamepadAxis0=6\r\ngamepadAxis2=-2\r\nkeyButton3=44\r\n");

    // ".smb" input: a first byte choosing bump mapping (bit 0), then the file.
    const std::filesystem::path smb = base / "smb_seeds";
    // Four parts with different names share the same mesh. The model is used again below for the
    // odd versions of the text form, so a change here also changes those seeds.
    modelwriter::SModelDesc lod;
    for (const char* const name : {"OPAQUE", "OPAQUEL", "TRANSP", "TRANSPL"}) {
        modelwriter::SPartDesc part;
        part.name = name;
        part.mesh = modelwriter::quadMesh(1.0f, 5.0f, "white");
        lod.parts.push_back(part);
    }
    ok &= writeSeed(smb, "lod", "\x01" + modelwriter::smbBinary(lod));
    modelwriter::SModelDesc keyed;
    // The second part carries a mesh marked as a collision hull. The mark is set through back(),
    // so it has to follow the push of that part directly.
    keyed.parts.push_back({"box", 1, modelwriter::boxMesh(1.0f, "crate", 3, 2.0f)});
    keyed.parts.push_back({"hull_collision", 0, modelwriter::boxMesh(2.0f, "none")});
    keyed.parts.back().mesh.isCollision = 1;
    // The head byte 0 turns bump mapping off. It needs std::string(1, '\0'): the "\x01" of the
    // neighbouring seeds works as a plain literal, but "\0" would count as empty and the file
    // would then start with the model itself.
    ok &= writeSeed(smb, "keyed", std::string(1, '\0') + modelwriter::smbBinary(keyed));
    modelwriter::SModelDesc basis;
    basis.parts.push_back({"shiny", 1, modelwriter::quadMesh(2.0f, 3.0f, "metal")});
    // The packet type and the bump texture are changed after the part has been added, again
    // through back(). The seed's head byte has bit 0 set, so the model is read with bump mapping
    // on. The mesh and its material serve the text seeds below as well.
    basis.parts.back().mesh.packetType = 6;
    basis.parts.back().mesh.material.bumpTexture = "metal_b";
    ok &= writeSeed(smb, "basis", "\x01" + modelwriter::smbBinary(basis));

    // Optimized textures: a first byte choosing the detail level (bit 0) and a package (bit 1).
    const std::filesystem::path texture = base / "texture_seeds";
    struct STexSeed {
        const char* name;
        int32_t type;
        int32_t width;
        int32_t height;
        int32_t levels;
    };
    // Besides four kinds under their own names there is one of type 12 that is called unknown. Two
    // rows ask for 0 levels, and two have a width that differs from the height.
    const STexSeed texSeeds[] = {{"paletted", 1, 16, 16, 4}, {"opacity", 2, 8, 4, 2}, {"truecolour", 3, 8, 8, 3},
                                 {"palette32", 8, 4, 16, 0}, {"unknown", 12, 8, 8, 0}};
    CPackageWriter texPackage;
    for (const STexSeed& seed : texSeeds) {
        const std::string tex = texwriter::texFile(seed.type, seed.width, seed.height, 0, seed.levels);
        // Each texture is written twice with the same bytes behind a different head, 1 and 0, so
        // that both detail levels are tried. Its bytes also go into the package, which is closed
        // only after the loop.
        ok &= writeSeed(texture, seed.name, std::string(1, '\x01') + tex);
        ok &= writeSeed(texture, (std::string(seed.name) + "-low").c_str(), std::string(1, '\x00') + tex);
        texPackage.addChunk(CPackageWriter::tag("1tex"), std::string(seed.name) + ".tga", tex);
    }
    // Head byte 3 sets both bits, detail level and package. addEnd() must come last, after the
    // loop has added the five chunks.
    ok &= writeSeed(texture, "package", std::string(1, '\x03') + texPackage.addEnd().bytes());

    // Text forms: a first byte choosing the reader (0 model, 1 mesh, 2 material, 3 packet; bit 2
    // bump mapping).
    const std::filesystem::path modelText = base / "modeltext_seeds";
    for (int32_t version = 1; version <= 5; ++version) {
        // Even versions take the keyed model and odd ones the four-part model: 2 and 4 against 1,
        // 3 and 5. Both models are thus written in more than one version without doubling the
        // number of files.
        ok &= writeSeed(modelText, ("model" + std::to_string(version)).c_str(),
                        std::string(1, '\x00') + modelwriter::modelText(version % 2 == 0 ? keyed : lod, version, 3));
    }
    ok &= writeSeed(modelText, "mesh", std::string(1, '\x01') + modelwriter::meshText(modelwriter::boxMesh(1.0f, "crate", 2, 1.0f), 2));
    // 0x05 is reader 1 plus 4, the bit for bump mapping. The mesh is the one with the bump
    // texture, so that the bit has something to act on.
    ok &= writeSeed(modelText, "meshbump", std::string(1, '\x05') + modelwriter::meshText(basis.parts[0].mesh, 3));
    // Material versions are written from 0 on, while the model texts above start at 1.
    for (int32_t version = 0; version <= 3; ++version) {
        ok &= writeSeed(modelText, ("material" + std::to_string(version)).c_str(),
                        std::string(1, '\x02') + modelwriter::materialText(basis.parts[0].mesh.material, version));
    }
    // The vertices and the faces come from the same quad, so the face indices stay within the
    // packet's vertices.
    modelwriter::SPacketDesc packet;
    const modelwriter::SMeshDesc quad = modelwriter::quadMesh(1.0f, 2.0f, "white");
    packet.vertexBytes = modelwriter::plainVertexBytes(quad.frames[0]);
    packet.faces = quad.faces;
    ok &= writeSeed(modelText, "packet", std::string(1, '\x03') + modelwriter::packetBinary(packet));

    const std::filesystem::path podList = base / "podlist_seeds";
    ok &= writeSeed(podList, "two", "2\r\nart.pod\r\nModels.pod\r\n");
    ok &= writeSeed(podList, "none", "0\r\n");
    // The count promises three archives, but only one name follows, and the line ends are bare
    // line feeds.
    ok &= writeSeed(podList, "short", "3\nart.pod\n");

    const std::filesystem::path messages = base / "msglist_seeds";
    std::string list;
    // The literal is split after \xE4 because the "d" that follows is a hex digit and would be
    // read as part of the escape. The last pair changes the order of its %d and %s between the two
    // languages, and the second one contains a tab.
    ok &= buildMessageList({}, {{"Hard disk", "Festplatte"}, {"Loading", "L\xE4" "dt\tnoch"}, {"%d of %s", "%s: %d"}}, list);
    ok &= writeSeed(messages, "plain", list);
    SMessageListHeader doubleByte;
    doubleByte.doubleByte = 1;
    doubleByte.faceName = "MS Gothic";
    // One of the double-byte characters has 0x5C as its second byte, which on its own is a
    // backslash. A reader that looks at single bytes would take it for the start of an escape.
    ok &= buildMessageList(doubleByte, {{"Loading", "\x83\x8D\x81\x5C\x83\x68 'x'"}, {"Saving", "\x95\xDB\x91\xB6"}}, list);
    ok &= writeSeed(messages, "doublebyte", list);
    ok &= writeSeed(messages, "doublebyte-word", "x\n0\nx\nno\nx\n\"Verdana\"\n\"a\", \"b\"\n");

    // The call changes the current folder while it runs and restores it before returning.
    ok &= writeFileSeeds(base);

    // Sound: WAVE files, sample tables and sample option files.
    const std::filesystem::path wav = base / "wav_seeds";
    SWaveSpec wave;
    // The one specification is changed step by step, so each seed inherits the settings of the one
    // before. Moving a block would change what the later files contain.
    wave.data = pcm16Ramp(16);
    ok &= writeSeed(wav, "mono16", makeWave(wave));
    // The extra chunk has a body of three bytes. RIFF chunks are padded to an even length, so a
    // reader that forgets the padding byte would look for the next chunk one byte too early.
    wave.extraChunks = {makeChunk("LIST", "odd", true)};
    wave.bits = 8;
    wave.channels = 2;
    ok &= writeSeed(wav, "stereo8_list", makeWave(wave));
    // The channel count of 2 and the extra chunk are still in place from the seed before. Only the
    // tag, the bit depth and the data change, the latter to 72 equal bytes.
    wave.tag = 0x69;
    wave.bits = 4;
    wave.data = std::string(72, '\x11');
    ok &= writeSeed(wav, "adpcm", makeWave(wave));
    STableRow tableRow;
    tableRow.name = "door";
    // The second row starts as a copy of the first, so the two differ only in the name, the loop
    // flag and the cache control.
    STableRow looped = tableRow;
    looped.name = "Wind";
    looped.loop = 1;
    looped.cacheControl = 2;
    ok &= writeSeed(base / "sampletable_seeds", "two", makeSampleTable({tableRow, looped}));
    const std::filesystem::path sfx = base / "sfxoptions_seeds";
    // The option lines have blanks around "=" and one has a comment behind its value. The next
    // seed has an option without a value and another whose value is a word where others have a
    // number.
    ok &= writeSeed(sfx, "distances", "refDist = 40 // near\nmaxVol = 2\nmaxDist = 500\npriority = 3\n");
    ok &= writeSeed(sfx, "words", "length = 100\nLOOP\ncacheControl = Stream\n");

    // Skeletons and motion text: a first byte choosing the reader (0 ".skb", 1 motion text).
    const std::filesystem::path skeleton = base / "skeleton_seeds";
    skeletonwriter::SSkeletonDesc skb;
    // The root has the parent -1 and the arm names bone 0, so a parent stands before its child in
    // the list.
    skb.bones = {{"root", -1}, {"arm", 0}};
    skb.states = {"stand"};
    skeletonwriter::SAnimationDesc walk;
    walk.motion.signals = {{2, 7}};
    walk.motion.phases = {5};
    walk.motion.transitions = {{0, 3, 0, -1.0f, 0.2f, 1}};
    // One track for each of the two bones. The first has only rotation keys and the second only
    // translation keys, which leaves the other list of each track empty. Within a track the first
    // number of the keys rises from 0 to 9.
    walk.tracks.resize(2);
    walk.tracks[0].rotation = {{0, 0, 0, 0}, {3, 100, 200, 300}, {9, 4000, 0, 65535}};
    walk.tracks[1].translation = {{0, 1.0f, 2.0f, 3.0f}, {9, 0.0f, 0.0f, 1.0f}};
    walk.root = {{0, 0.0f, 0.0f, 0.0f}};
    skb.motions = {walk};
    const std::vector<uint8_t> skbBytes = skeletonwriter::skeletonFile(skb);
    ok &= writeSeed(skeleton, "skb", std::string(1, '\0') + std::string(skbBytes.begin(), skbBytes.end()));
    ok &= writeSeed(skeleton, "motiontext", std::string(1, '\x01') + skeletonwriter::motionText(walk.motion));
    // Refused: tweens whose rate cannot be had or that never end.
    const auto skbSeed = [&](const char* const name, const skeletonwriter::SSkeletonDesc& desc) {
        // Wraps a skeleton like the seed above: head byte 0, then the file. The writer returns a
        // vector, so its bytes are copied into the string by range and zero bytes are kept.
        const std::vector<uint8_t> bytes = skeletonwriter::skeletonFile(desc);
        return writeSeed(skeleton, name, std::string(1, '\0') + std::string(bytes.begin(), bytes.end()));
    };
    // Each odd skeleton begins as a fresh copy of the good one, so that exactly one thing is wrong
    // with it. The smallest subnormal float is about 1.4e-45; one divided by it lies beyond the
    // range of float, so a rate worked out from this duration would be infinite.
    skeletonwriter::SSkeletonDesc odd = skb;
    odd.motions[0].motion.transitions[0].duration = std::numeric_limits<float>::denorm_min();
    ok &= skbSeed("subnormal-duration", odd);
    // Copied anew, so that the subnormal duration does not stay behind. The duration of the end
    // transition is infinite here, and a tween that adds up frame times never gets there.
    odd = skb;
    odd.motions[0].motion.endTransition = {0, 5, 0, 0.0f, std::numeric_limits<float>::infinity(), 0};
    ok &= skbSeed("endless-duration", odd);
    // Accepted: a state name filling its field, key counts short of the totals.
    odd = skb;
    // The name is 30 characters long, or 31 bytes with a closing zero.
    odd.states = {"stand_and_look_over_the_wall_A"};
    ok &= skbSeed("full-state-name", odd);
    odd = skb;
    // The first track has three rotation keys but states one, and the root has one key but states
    // none. The keys themselves are still written, so the counts fall short of what the file
    // holds.
    odd.motions[0].tracks[0].rotationCountOverride = 1;
    odd.motions[0].rootCountOverride = 0;
    ok &= skbSeed("short-track-counts", odd);
    // The edit looks for the exact text that motionText() writes for one transition. If that
    // wording changes, find() gives npos and replace() throws std::out_of_range, so the tool stops
    // instead of writing a seed without its damage. The count is replaced by a word.
    std::string wordCount = skeletonwriter::motionText(walk.motion);
    const std::string countLine = "; transitions\n1\n";
    wordCount.replace(wordCount.find(countLine), countLine.size(), "; transitions\nnone\n");
    ok &= writeSeed(skeleton, "motiontext-word-count", std::string(1, '\x01') + wordCount);
    // Deformable models: the rig, and the rig with a two-influence packet.
    const std::filesystem::path jug = base / "jug_seeds";
    // The same rig in each of seven versions. These files have no head byte, so the seed is just
    // what the writer returns.
    for (const int32_t version : {1, 2, 3, 4, 5, 6, 7}) {
        ok &= writeSeed(jug, ("v" + std::to_string(version)).c_str(), jugwriter::jugFile(jugwriter::rigJug(version)));
    }
    const std::filesystem::path clothSeeds = base / "cloth_seeds";
    // The sheet also gets one named bone with two numbers, so the part of the file that ties cloth
    // to bones is not empty.
    clothwriter::SClothDesc sheet = clothwriter::sheet(4, 4, 0.5f, 2.0f);
    sheet.bones = {{"Upper", 0.5f, 0.75f}};
    ok &= writeSeed(clothSeeds, "sheet", clothwriter::clothFile(sheet));
    const std::filesystem::path simbox = base / "simbox_state_seeds";
    simboxwriter::SBoxStateDesc box;
    // Each of the three sides has a different length, and position, angles and both velocities are
    // set, so that values swapped between axes or fields would show. The two tabs are passed as
    // the indentation, as if the state stood inside an outer block.
    box.position = {10.0f, 40.0f, 10.0f};
    box.angles = {0.3f, 0.2f, 0.1f};
    box.size = {2.0f, 1.0f, 3.0f};
    box.bodyVelocity = {1.0f, -2.0f, 0.5f};
    box.angularVelocity = {0.0f, 4.0f, 1.0f};
    ok &= writeSeed(simbox, "box", simboxwriter::boxState(box, "\t\t"));
    const std::filesystem::path bfm = base / "bfm_seeds";
    ok &= writeSeed(bfm, "rig", deformablewriter::deformableFile(deformablewriter::rigModel()));
    deformablewriter::SDeformableDesc blended = deformablewriter::rigModel();
    // The vertex is bound to two bones, 1 and 2, with weights of 0.5 each, which add up to 1; the
    // unused places hold 0. Its face names vertex 0 three times, since there is no other vertex to
    // name, and so has no area.
    blended.packets[0].packet.vertexBytes = modelwriter::boneVertexBytes({0, 1, 0, 0, 1, 0, 0, 0}, 2, {0.5f, 0.5f, 0, 0},
                                                                          {1, 2, 0, 0});
    blended.packets[0].packet.faces = {{0, 0, 0}};
    ok &= writeSeed(bfm, "blended", deformablewriter::deformableFile(blended));
    // MPEG audio: Layer I from a tone, Layer III frames with short blocks, intensity stereo and
    // main data reaching back, the lower rates, a Layer II frame and a free-format header.
    const std::filesystem::path mp3 = base / "mp3_seeds";
    std::vector<int16_t> tone(384 * 4 * 2);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<int16_t>(((i / 2) % 50) * 600 - 15000);
    }
    SMp3HeaderSpec layer1;
    layer1.layer = 1;
    layer1.bitRateIndex = 4;
    layer1.mode = 1;
    layer1.modeExtension = 2;
    ok &= writeSeed(mp3, "layer1", encodeLayer1(tone, layer1));
    // The right channel ends much earlier than the left: 10 big values against 60, and 40 against
    // 160 for the end of the small ones. Intensity stereo works on the part of the spectrum that
    // the right channel leaves empty, so without this gap there would be little for it to do.
    SMp3StreamSpec shortBlocks;
    shortBlocks.frames = 3;
    shortBlocks.blockType = 2;
    shortBlocks.mixedBlock = 1;
    shortBlocks.header.mode = 1;
    shortBlocks.header.modeExtension = 3;
    shortBlocks.rightBigValues = 10;
    shortBlocks.rightCount1End = 40;
    shortBlocks.bigValues = 60;
    shortBlocks.count1End = 160;
    ok &= writeSeed(mp3, "short_intensity", makeMp3Layer3Stream(shortBlocks));
    // A low bit rate index makes for small frames, which is what forces the main data of a frame
    // to start in the frames before it. Eight frames give that reserve time to build up and be
    // used. The frames also carry a checksum.
    SMp3StreamSpec reach;
    reach.frames = 8;
    reach.header.bitRateIndex = 1;
    reach.header.mode = 3;
    reach.header.crc = 1;
    reach.bigValues = 20;
    reach.count1End = 60;
    reach.tables[0] = 16;
    reach.maxValue = 40;
    ok &= writeSeed(mp3, "reach_back", makeMp3Layer3Stream(reach));
    // The lsf flag selects the lower sampling rates, whose scale factors are coded differently
    // from those of the other streams, hence a scalefacCompress value of its own.
    SMp3StreamSpec lower;
    lower.frames = 3;
    lower.header.lsf = 1;
    lower.header.bitRateIndex = 10;
    lower.bigValues = 50;
    lower.count1End = 120;
    lower.scalefacCompress = 420;
    ok &= writeSeed(mp3, "lower_rate", makeMp3Layer3Stream(lower));
    // A bit rate index of 0 means free format: the header does not give the frame's length, and a
    // reader has to find it from the next header. The 300 filler bytes of 0x55 contain no 0xFF and
    // thus no further sync word, so that search comes up empty.
    SMp3HeaderSpec layer2;
    layer2.layer = 2;
    SMp3HeaderSpec freeFormat;
    freeFormat.bitRateIndex = 0;
    ok &= writeSeed(mp3, "layer2_free", mp3EmptyFrame(layer2) + mp3Header(freeFormat) + std::string(300, '\x55'));
    // Missions: two sets with every property kind, a reference, an attached actor, a reserved
    // reference and a hero placeholder; a version 7 file; a file of older base blocks.
    const std::filesystem::path missions = base / "mission_seeds";
    // This mission is the base of several seeds below, which copy it and then change or add
    // something. What is altered here therefore shows up in the version 7 file and in the weapon
    // seeds too.
    missionwriter::SMission two;
    two.rootName = "fuzzmission";
    two.sets = {"hall", "yard"};
    two.classes = missionClasses();
    // Thing1 names Gate both as its reference and as its attached actor, although Gate is added
    // only afterwards. The names thus point forward to an actor that comes later.
    missionwriter::addActor(two, "TestThing", "Thing1", missionThing(0, "Gate", "Gate"));
    missionwriter::CBlock door;
    missionwriter::baseProps(door, 14, missionwriter::SBaseProps{});
    missionwriter::addActor(two, "TestDoor", "Gate", door);
    missionwriter::CBlock placeholder;
    // The placeholder goes into set 1, "yard", so that the second set is not without actors. Its
    // own lines include the hero type because the class list gives this class version 4; at
    // version 3 the line is left out, as the placeholder seeds further down show.
    missionwriter::SBaseProps start;
    start.setIndex = 1;
    missionwriter::baseProps(placeholder, 14, start);
    placeholder.intValue(0, "index").string("Hero", "heroName").intValue(0, nullptr).intValue(1, "heroType");
    missionwriter::addActor(two, "CHeroPlaceholder", "Start", placeholder);
    missionwriter::CBlock marker = missionThing(1, "(none)", "");
    // A nameless actor of the name list: its block carries the name the reader generates.
    two.names.emplace_back("TestThing", "");
    // names and blocks are filled by hand here because addActor() takes one name for both, and
    // this actor needs two: none in the list and "TestThing0" in its block. The two pushes must
    // stay together, or the lists no longer match entry for entry.
    two.blocks.push_back(missionwriter::actorBlock("TestThing", "TestThing0", marker));
    ok &= writeSeed(missions, "twosets", missionwriter::missionText(two));
    // Only the mission's own version changes. The actor blocks stay as written above, with their
    // base parts at version 14.
    missionwriter::SMission seven = two;
    seven.missionVersion = 7;
    ok &= writeSeed(missions, "version7", missionwriter::missionText(seven));
    // A short class list of its own. The version 5 of CBraskActor is only a start value, since the
    // loop overwrites it in each copy.
    missionwriter::SMission old;
    old.sets = {"hall"};
    old.classes = {{"CBraskActor", 5}, {"TestDoor", 9}};
    for (const int32_t version : {5, 9, 11, 12, 13}) {
        missionwriter::SMission one = old;
        // The version in the class list and the one the base block is written with have to agree,
        // since the list is what tells a reader which layout to expect. The two come from the same
        // loop variable.
        one.classes[0].second = version;
        missionwriter::SBaseProps props;
        props.createEvent = "none";
        props.group = "g";
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, version, props);
        missionwriter::addActor(one, "TestDoor", "D", lines);
        ok &= writeSeed(missions, ("base" + std::to_string(version)).c_str(), missionwriter::missionText(one));
    }
    // The lists are empty and the numbers are 0 here. Two of the refusal seeds below take this
    // text and replace exact lines in it, the empty rule list and the 0 written for "f", so
    // changing those values would break the searches.
    missionwriter::SMission reserved;
    reserved.sets = {"hall"};
    reserved.classes = missionClasses();
    missionwriter::CBlock withMarker;
    missionwriter::baseProps(withMarker, 14, missionwriter::SBaseProps{});
    // The lines follow the same order as in missionThing(), with a reserved 32-bit value where
    // that one writes an actor's name. A property added there has to be added here as well, or the
    // blocks no longer have the same layout.
    withMarker.floatValue(0.0f, "f").intValue(0, "i").boolValue(false, "b").string("", "text").localized("", "localized")
        .vector(0.0f, 0.0f, 0.0f, nullptr).quaternion(1.0f, 0.0f, 0.0f, 0.0f, "q").reservedRef(0xFFFFFFFFu, "ref")
        .string("", "keyModel").string("", "deformable").partStatus({}, "parts").clothList({}, "cloth")
        .ruleList({}, "rules").open("motion").line("0").close().open("box").line("box 0").close().intValue(0, "extra");
    missionwriter::addActor(reserved, "TestThing", "Marked", withMarker);
    ok &= writeSeed(missions, "reserved", missionwriter::missionText(reserved));
    // Weapons: a gun at each weapon class version whose layout differs, carried by an actor of
    // the mission, with an over-long description where the version has one.
    for (const int32_t version : {2, 5, 7, 10, 11}) {
        // Each round works on a copy of the two-set mission, so the classes and the gun of one
        // version do not carry over into the next. Gate, the actor that carries the gun, is
        // already part of it.
        missionwriter::SMission armed = two;
        armed.classes.emplace_back("CWeapon", version);
        armed.classes.emplace_back("CGun", 2);
        missionwriter::CBlock gun;
        // The lines go from the base class to the derived one: actor, weapon, gun. The 14 matches
        // the version of CBraskActor in the class list, and the 2 passed to gunProps() matches the
        // one given to CGun above.
        missionwriter::baseProps(gun, 14, missionwriter::SBaseProps{});
        missionwriter::SWeaponProps weapon;
        weapon.modelName = "luger.SMF";
        weapon.carriedByActor = "Gate";
        weapon.descriptiveName = std::string(300, 'w');
        missionwriter::weaponProps(gun, version, weapon);
        missionwriter::gunProps(gun, 2, 2, 0);
        missionwriter::addActor(armed, "CGun", "Pistol", gun);
        ok &= writeSeed(missions, ("weapon" + std::to_string(version)).c_str(), missionwriter::missionText(armed));
    }
    // Non-combat people: a plain one at each class version, one with a condition that does not fit
    // and one whose post names no actor.
    for (const int32_t version : {1, 7}) {
        // The class list is completed once for each version and then copied for the three
        // variants, so that each variant ends up in a file of its own and one refused block cannot
        // hide another.
        missionwriter::SMission people;
        people.sets = {"hall"};
        people.classes = missionClasses();
        people.classes.emplace_back("CNPC", version);
        // The first variant keeps all defaults. The second has a condition text of 120 characters
        // and no post, and the third is posted at "Nowhere", a name no actor in the file has.
        const std::pair<const char*, missionwriter::SNpcProps> variants[] = {
            {"Clerk", missionwriter::SNpcProps{}},
            {"Talker", missionwriter::SNpcProps{1.1f, "kazi.dfm", "\"walk\",2", 1, "(none)", 1, std::string(120, 'c')}},
            {"Guard", missionwriter::SNpcProps{0.9f, "gmoney.dfm", "\"stand\",0", 1, "Nowhere", 0, "none"}},
        };
        for (const auto& [name, props] : variants) {
            missionwriter::SMission one = people;
            // The block is built from the base class down: actor, character, then the person's own
            // lines. npcProps() is not told the version, so the lines are the same in both rounds
            // and only the class list differs.
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
            missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
            missionwriter::npcProps(lines, props);
            missionwriter::addActor(one, "CNPC", name, lines);
            const std::string seed = "npc" + std::to_string(version) + "_" + name;
            ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(one));
        }
    }
    // The small props at each of their class versions, with a fly count beyond the index table.
    const std::pair<const char*, int32_t> propVersions[] = {{"CAmmo", 1},   {"CBarrier", 1}, {"CBarrier", 2},
                                                          {"CConveyor", 1}, {"CConveyor", 2}, {"CDecal", 1},
                                                          {"CDecal", 2},    {"CDecal", 3},    {"CFlies", 1},
                                                          {"CFlies", 2},    {"CFrog", 1},     {"CSpinner", 1},
                                                          {"CSpinner", 2},  {"CSpinner", 3},  {"CSpotLight", 1},
                                                          {"CTank", 1},     {"CTempleDetail", 1}};
    for (const auto& [className, version] : propVersions) {
        missionwriter::SMission props;
        props.sets = {"hall"};
        props.classes = missionClasses();
        // The platform class is listed in every one of these files, although only the conveyor's
        // block has platform lines. Its version 21 must stay the same as the one passed to
        // platformProps() below.
        props.classes.emplace_back("CPlatform", 21);
        props.classes.emplace_back(className, version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        // The class name comes as a const char*, and comparing two of those with == would compare
        // addresses. As a std::string the comparisons below are by content.
        const std::string name = className;
        if (name == "CAmmo") {
            missionwriter::ammoProps(lines, missionwriter::SAmmoProps{});
        } else if (name == "CBarrier") {
            missionwriter::barrierProps(lines, version, missionwriter::SBarrierProps{{4.0f, 3.0f, 2.0f}, "TestWalker", 1});
        } else if (name == "CConveyor") {
            // The conveyor's block holds the platform lines before its own.
            missionwriter::platformProps(lines, 21, missionwriter::SPlatformProps{});
            missionwriter::SConveyorProps belt;
            belt.startEvent = "beltOn";
            missionwriter::conveyorProps(lines, version, belt);
        } else if (name == "CDecal") {
            // The opacity of 2.5 lies beyond 1. It is given at each of the three decal versions,
            // so the writer decides which of them have a line for it.
            missionwriter::SDecalProps decal;
            decal.texture = "Lilly.tif";
            decal.opacity = 2.5f;
            missionwriter::decalProps(lines, version, decal);
        } else if (name == "CFlies") {
            missionwriter::fliesProps(lines, version, missionwriter::SFliesProps{"buzz.wav", "bzzzzt.tif", 11, {1, 1, 1}});
        } else if (name == "CSpinner") {
            // An old rate vector, a zero axis and a sound string longer than its field.
            missionwriter::SSpinnerProps spinner;
            spinner.rpmVector[0] = 0.0f;
            spinner.rpmVector[1] = -30.0f;
            spinner.rpmVector[2] = 5.0f;
            spinner.axisOfRotation[1] = 0.0f;
            spinner.axisOfRotationType = 2;
            spinner.rpm = 60.0f;
            spinner.loopWavName = "machine-hum-loop.wav @ 3";
            spinner.rotateItCondition = "true";
            spinner.emitLight = 1;
            missionwriter::spinnerProps(lines, version, spinner);
        } else if (name == "CSpotLight") {
            missionwriter::spotLightProps(lines, "post.smf", "head.smf");
        } else if (name == "CTank") {
            missionwriter::tankProps(lines, missionwriter::STankProps{});
        } else if (name == "CTempleDetail") {
            // This class needs the enemy class in the list, at the version its block is written
            // with. Its lines run through four levels: actor, character, enemy and its own.
            props.classes.emplace_back("CEnemy", 19);
            missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
            missionwriter::enemyProps(lines, 19, missionwriter::SEnemyProps{});
            missionwriter::templeDetailProps(lines, "templeeye.dfm", "\"closed\",0");
        } else {
            // The last branch takes whatever no other branch names, which for the present table is
            // CFrog alone. A class added to the table without a branch of its own would be given a
            // frog's lines under its own name.
            missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
            missionwriter::frogProps(lines, 10.0f);
        }
        missionwriter::addActor(props, className, "Prop", lines);
        // The class name and the version together make the file name, so a table row given twice
        // would simply overwrite its first seed.
        const std::string seed = "prop_" + name + std::to_string(version);
        ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(props));
    }
    // Refusals: a trigger command longer than its field, a rule list without its closing brace,
    // a float that is not a number, and a parent of three attached children with a trigger whose
    // highlight reference is a reserved value.
    {
        missionwriter::SMission refused;
        refused.sets = {"hall"};
        refused.classes = missionClasses();
        refused.classes.emplace_back("CTrigger", 15);
        missionwriter::CBlock trigger;
        missionwriter::baseProps(trigger, 14, missionwriter::SBaseProps{});
        missionwriter::STriggerProps longOn;
        // "raise(" has 6 characters, the filling 93 and the bracket 1, which makes 100. The
        // trigger seeds further down use 99 characters for the same property, so the two lie on
        // either side of the limit for a field of 100 bytes with its closing zero.
        longOn.onName = "raise(" + std::string(93, 'a') + ")";
        missionwriter::triggerProps(trigger, 15, longOn);
        missionwriter::addActor(refused, "CTrigger", "Sensor", trigger);
        ok &= writeSeed(missions, "refused_longtext", missionwriter::missionText(refused));

        // The closing brace of the rule list is cut out of a finished text. The search string must
        // match the writer's tabs and comment exactly; when it is not found, replace() throws and
        // the tool stops, so no undamaged seed is written under this name.
        std::string openRules = missionwriter::missionText(reserved);
        const std::string closeLine = "\t\t0 // ruleCount\n\t}\n";
        openRules.replace(openRules.find(closeLine), closeLine.size(), "\t\t0 // ruleCount\n");
        ok &= writeSeed(missions, "refused_ruleclose", openRules);
        std::string notNumber = missionwriter::missionText(reserved);
        // The line for "f" holds 0 and is replaced by one that says nan. It depends on the number
        // 0 in the reserved mission and on the four blanks the writer puts before its comment.
        const std::string floatLine = "\t0    // f\n";
        notNumber.replace(notNumber.find(floatLine), floatLine.size(), "\tnan    // f\n");
        ok &= writeSeed(missions, "refused_nan", notNumber);

        missionwriter::SMission family;
        family.sets = {"hall"};
        family.classes = missionClasses();
        family.classes.emplace_back("CTrigger", 15);
        missionwriter::CBlock parent;
        missionwriter::SBaseProps withChildren;
        // The children are attached in the order Second, Third, First but added to the mission as
        // First, Second, Third. A reader that keeps the order of the file instead of the order of
        // the list would mix them up.
        withChildren.attached = {"Second", "Third", "First"};
        missionwriter::baseProps(parent, 14, withChildren);
        missionwriter::STriggerProps marked;
        marked.hiliteActor = "ff0000ab";
        missionwriter::triggerProps(parent, 15, marked);
        missionwriter::addActor(family, "CTrigger", "Parent", parent);
        for (const char* const child : {"First", "Second", "Third"}) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
            missionwriter::addActor(family, "TestDoor", child, lines);
        }
        std::string familyText = missionwriter::missionText(family);
        // triggerProps() writes the reference as a name in quotes. Taking the quotes away turns it
        // into a bare hexadecimal value, the form of a reserved reference. The 10 is the length of
        // the quoted text: 8 digits and 2 quotes.
        familyText.replace(familyText.find("\"ff0000ab\""), 10, "ff0000ab");
        ok &= writeSeed(missions, "attached_three", familyText);
    }
    // Lamps, rope ladders and pendulums at their class versions, with texts too long for their
    // fields and a ladder longer than its vertex array.
    const std::pair<const char*, int32_t> swingVersions[] = {
        {"CLiteBulb", 1},   {"CLiteBulb", 3},   {"CLiteBulb", 5}, {"CLiteBulb", 6}, {"CRopeLadder", 1},
        {"CRopeLadder", 2}, {"CPendulum", 1},   {"CPendulum", 3}, {"CPendulum", 5}, {"CPendulum", 8}};
    for (const auto& [className, version] : swingVersions) {
        missionwriter::SMission props;
        props.sets = {"hall"};
        props.classes = missionClasses();
        props.classes.emplace_back(className, version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        const std::string name = className;
        // 120 characters, used for several texts below. In the sound names it stands between a
        // normal start and a normal ending, so cutting the text to its field also loses the
        // ending.
        const std::string longText(120, 'x');
        if (name == "CLiteBulb") {
            lines.string("bulb.smf", "modelName").string("hum-" + longText + ".wav @ 3", "loopWavName")
                .intValue(0, "groundType");
            // From here on the version tests decide which lines the lamp's block has. The listed
            // versions 1, 3, 5 and 6 each give a different layout: 1 has the collision flag, 3
            // adds the radius, 5 drops the dark map lines and adds castShadows, and 6 no longer
            // has the shadow flag, the angle and the orientation offset.
            if (version == 1) {
                lines.intValue(1, "collisionFlag");
            }
            lines.intValue(1, "lightState").intValue(255, "haloColorRed").intValue(200, "haloColorGreen")
                .intValue(100, "haloColorBlue").intValue(255, "haloColorAlpha").intValue(1, "lightEmitLight");
            if (version > 2) {
                lines.floatValue(30.0f, "lightRadius");
            }
            lines.string("on", "liteOnEvent").string(longText, "liteOffEvent").string("on.wav", "liteOnWavName")
                .string("off.wav", "liteOffWavName").intValue(1, "lightHaloFlag");
            if (version < 6) {
                lines.intValue(1, "lightNoShadowFlag").floatValue(45.0f, "lightFOVinDegrees");
            }
            lines.vector(0.0f, 0.5f, 0.0f, "lightPosOffset");
            if (version < 6) {
                lines.vector(0.0f, 0.0f, 0.0f, "lightOrientOffset");
            }
            lines.string("streetlite.tif", "lightTexture");
            if (version < 4) {
                // The dark map name is 300 characters long, longer than the other long texts, and
                // is written only for versions 1 and 3 of the table.
                lines.intValue(1, "darkMapType").string(std::string(300, 'd'), "darkmapTexture")
                    .floatValue(0.5f, "darkMapIntensity");
            }
            lines.intValue(1, "isTransparent");
            if (version >= 5) {
                lines.intValue(1, "castShadows");
            }
        } else if (name == "CRopeLadder") {
            // Version 1 gets 41 segments and version 2 gets 8, so the ladder that is too long and
            // the ordinary one are told apart by their version. The weight is 0 in both.
            lines.intValue(version == 1 ? 41 : 8, "segmentCount").floatValue(1.5f, "segmentLength")
                .floatValue(0.0f, "weight").floatValue(0.9f, "dampen").floatValue(0.5f, "friction")
                .floatValue(32.0f, "gravity").string("CHAINLINK.TIF", "textureName");
            if (version >= 2) {
                lines.string(longText, "openEvent");
            }
        } else {
            // This branch serves the pendulum, the only class left in the table. Its lines only
            // grow with the version: version 1 has the five lines here, 3 adds the three sounds
            // and the bias, 5 the four lines about killing and decay, and 8 the last three.
            lines.string("pend.smf", "modelName").string("true", "startEvent").intValue(1, "moving")
                .floatValue(0.5f, "param").floatValue(0.5f, "maxAngle");
            if (version >= 2) {
                lines.string("swoosh-" + longText + ".wav", "swooshSound");
            }
            if (version >= 3) {
                lines.string("creak1.wav", "creak1Sound").string("creak2.wav", "creak2Sound")
                    .floatValue(0.1f, "swooshPhaseBias");
            }
            if (version >= 5) {
                lines.intValue(0, "killHero").intValue(0, "killEnemy").floatValue(1.0f, "decay")
                    .floatValue(0.0f, "decayTimer");
            }
            if (version >= 8) {
                lines.intValue(5, "groundType").string("halt", "stopEvent").intValue(1, "oneShot");
            }
        }
        missionwriter::addActor(props, className, "Prop", lines);
        const std::string seed = "prop_" + name + std::to_string(version);
        ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(props));
    }
    // Triggers, way points, health items and levers at the versions their blocks change, with
    // wildcards of stars, a shape the trigger refuses, out-of-range lever values and long texts.
    const std::pair<const char*, int32_t> sensorVersions[] = {
        {"CTrigger", 1},  {"CTrigger", 6},  {"CTrigger", 7},   {"CTrigger", 8},    {"CTrigger", 15},
        {"CWayPoint", 1}, {"CWayPoint", 2}, {"CWayPoint", 3},  {"CHealthItem", 2}, {"CHealthItem", 3},
        {"CLever", 1},    {"CLever", 5},    {"CLever", 9},
    };
    for (const auto& [className, version] : sensorVersions) {
        missionwriter::SMission props;
        props.sets = {"hall"};
        props.classes = missionClasses();
        const std::string name = className;
        // The trigger class is listed at version 15 for the other classes, some of which write
        // trigger lines. A trigger is left out here because it is added below at the version under
        // test, and the class would otherwise stand in the list twice with two versions.
        if (name != "CTrigger") {
            props.classes.emplace_back("CTrigger", 15);
        }
        props.classes.emplace_back(className, version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        missionwriter::STriggerProps trigger;
        // One set of odd trigger values is prepared for each round and used by the trigger and the
        // older way points. Forty stars before a letter make a matcher that tries each star in
        // turn do a great deal of work on a name that does not match. The text of 99 characters is
        // one short of the refused one above.
        trigger.whoTriggers = 9;
        trigger.actorTriggerName = std::string(40, '*') + "x";
        trigger.actorTriggerTypes = "CCharacter|TestThing";
        trigger.damageActorWildcard = "*a*b*c*d*e*f*g*h*";
        trigger.shape = 2;
        trigger.hiliteActor = "Gate";
        trigger.onName = std::string(99, 'o');
        if (name == "CTrigger") {
            missionwriter::triggerProps(lines, version, trigger);
        } else if (name == "CWayPoint") {
            // Up to version 2 a way point's block starts with trigger lines, at the version 15
            // listed for that class. Version 2 adds the neighbours, among them an empty one and a
            // name that no actor has. Version 3 is left with the base lines alone.
            if (version <= 2) {
                missionwriter::triggerProps(lines, 15, trigger);
            }
            if (version == 2) {
                missionwriter::wayPointAdjacent(lines, {"Gate", "(none)", "Missing"});
            }
        } else if (name == "CHealthItem") {
            // The description has 300 characters and is set for both versions.
            missionwriter::SHealthItemProps health;
            health.descriptiveName = std::string(300, 'h');
            missionwriter::healthItemProps(lines, version, health);
        } else {
            // The lever's values lie outside 0 to 1. It is linked to "Prop", the name it gets
            // itself below, and its own event sets the state of that same lever, so following the
            // link or the event leads back to where it started.
            missionwriter::SLeverProps lever;
            lever.param = 7.0f;
            lever.moveToPct = -3.0f;
            lever.moving = 1;
            lever.linkedLever = "Prop";
            lever.onEvent = "setLeverState(Prop, false)";
            lever.rules = {{"true", "raise(x)"}};
            missionwriter::leverProps(lines, version, lever);
        }
        missionwriter::addActor(props, className, "Prop", lines);
        // Gate is added to each of these files because the trigger's highlight and the way point's
        // neighbour list name it. It comes after the actor that refers to it.
        missionwriter::CBlock gate;
        missionwriter::baseProps(gate, 14, missionwriter::SBaseProps{});
        missionwriter::addActor(props, "TestDoor", "Gate", gate);
        const std::string seed = "sensor_" + name + std::to_string(version);
        ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(props));
    }
    // Rails at each version, with the counts and types a damaged file may carry.
    struct SRailSeed {
        // pointCount is the number the block states and pointLines the number of points written.
        // Keeping them apart allows a count of -5 with no points at all. Most rows give -1 for
        // pointLines.
        const char* name;
        int32_t version;
        int32_t type;
        int32_t pointCount;
        int32_t pointLines;
        float spiralUnitCount;
        float tension;
        int32_t renderMe;
    };
    const SRailSeed railSeeds[] = {
        {"v1", 1, 0, 3, -1, 4.0f, 0.0f, 0},        {"v2", 2, 1, 5, -1, 4.0f, 0.0f, 0},
        {"v3", 3, 2, 0, -1, 1.3f, 0.0f, 0},        {"v4", 4, 1, 6, -1, 4.0f, 0.5f, 1},
        {"many", 4, 0, 100, 100, 4.0f, 0.0f, 0},   {"negative", 4, 0, -5, 0, 4.0f, 0.0f, 0},
        {"type9", 4, 9, 4, -1, 4.0f, 0.0f, 0},     {"tinyspiral", 4, 2, 0, -1, 0.1f, 0.0f, 1},
        {"tension1", 4, 1, 6, -1, 4.0f, 1.0f, 1},  {"coincident", 4, 1, 5, -1, 4.0f, 0.0f, 1},
    };
    for (const SRailSeed& rail : railSeeds) {
        missionwriter::SMission mission;
        mission.sets = {"hall"};
        mission.classes = missionClasses();
        mission.classes.emplace_back("CRail", rail.version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        missionwriter::SRailProps props;
        props.type = rail.type;
        props.pointCount = rail.pointCount;
        props.pointLines = rail.pointLines;
        const bool coincident = std::string(rail.name) == "coincident";
        // The larger of the two numbers decides how many points are made, so there are enough for
        // either use: 100 for "many", 6 for a count of 6 with -1, and none for -5 with 0.
        for (int32_t i = 0; i < std::max(rail.pointCount, rail.pointLines); ++i) {
            // Points lie 4 apart along x, with y running through 0, 1, 2 and z at half of x: point
            // 2 is (8, 2, 4). For the coincident rail x and z are 0 but y still runs, so of its
            // five points the first and the fourth coincide, and so do the second and the fifth.
            const float at = coincident ? 0.0f : static_cast<float>(i) * 4.0f;
            props.points.push_back({at, static_cast<float>(i % 3), at * 0.5f});
        }
        props.spiralUnitCount = rail.spiralUnitCount;
        props.splineTension = rail.tension;
        props.renderMe = rail.renderMe;
        missionwriter::railProps(lines, rail.version, props);
        missionwriter::addActor(mission, "CRail", "Rail", lines);
        const std::string seed = std::string("prop_CRail_") + rail.name;
        ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(mission));
    }
    // Platforms at the versions their keys change, and with travel times of 0 and below.
    for (const int32_t version : {1, 7, 8, 13, 21}) {
        missionwriter::SMission mission;
        mission.sets = {"hall"};
        mission.classes = missionClasses();
        mission.classes.emplace_back("CPlatform", version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        missionwriter::SPlatformProps props;
        props.toEndEvent = "liftUp";
        props.movingEvent = "rumble";
        props.endPos[1] = 10.0f;
        props.attached = {"(none)"};
        // Only version 21 has a travel time of 0 to the end, and only version 13 one of -1 to the
        // start. The other versions keep 2 seconds, so each odd value is met on its own, and code
        // that divides by the time meets both.
        props.travelTimeToEnd = version == 21 ? 0.0f : 2.0f;
        props.travelTimeToStart = version == 13 ? -1.0f : 2.0f;
        missionwriter::platformProps(lines, version, props);
        missionwriter::addActor(mission, "CPlatform", "Lift", lines);
        const std::string seed = "prop_CPlatform" + std::to_string(version);
        ok &= writeSeed(missions, seed.c_str(), missionwriter::missionText(mission));
    }
    // Water actor blocks of each format version, the first byte naming the version.
    const std::filesystem::path pools = base / "wateractor_props_seeds";
    // Versions 7 and 8 get the same lines and differ only in the head byte. Version 9 adds the
    // tile scale, 11 the refraction flag and the colour, and 12 the lines for moving up and down.
    for (const int32_t version : {7, 8, 9, 11, 12}) {
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        lines.vector(40.0f, 1.0f, 24.0f, "size").floatValue(0.5f, "opacity").intValue(6, "maxWaterX")
            .intValue(4, "maxWaterZ").floatValue(0.95f, "dampen").floatValue(400.0f, "waterV")
            .floatValue(128.0f, "calmH").floatValue(0.25f, "initRandDH");
        if (version >= 9) {
            lines.floatValue(8.0f, "tileScale");
        }
        if (version >= 11) {
            lines.intValue(1, "isRefractive").intValue(40, "waterR").intValue(120, "waterG").intValue(200, "waterB");
        }
        if (version >= 12) {
            lines.floatValue(10.0f, "heightDelta").floatValue(0.0f, "timeToMoveUp").floatValue(2.0f, "timeToMoveDown")
                .string("true", "moveUpEvent").string("none", "moveDownEvent").floatValue(0.5f, "param")
                .intValue(1, "state");
        }
        // The head byte is the version itself, not the version less one as for the enemies below.
        // After it comes a single actor block, without the sets and class list of a mission file.
        const std::string seed =
            std::string(1, static_cast<char>(version)) + missionwriter::actorBlock("CWaterActor", "Pool", lines);
        ok &= writeSeed(pools, ("v" + std::to_string(version)).c_str(), seed);
    }

    // Enemy blocks at the class versions whose layouts differ; the first byte is the version - 1.
    const std::filesystem::path enemies = base / "enemy_props_seeds";
    // The fuzz target computes 1 + byte % CEnemy::kVersion, so the byte is one less than the
    // version: 0 stands for version 1 and 18 for version 19.
    for (const int32_t version : {1, 3, 4, 18, 19}) {
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        // Blocks before version 4 go straight from the base lines to the enemy's own. From 4 on
        // the character lines stand between them, and they have to be written before enemyProps()
        // adds its lines.
        if (version >= 4) {
            missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
        }
        missionwriter::SEnemyProps props;
        props.patrolNamePattern = "pt*";
        missionwriter::enemyProps(lines, version, props);
        // The block names TestStalker because that is the class the target creates and loads the
        // block into.
        const std::string seed =
            std::string(1, static_cast<char>(version - 1)) + missionwriter::actorBlock("TestStalker", "Stalker", lines);
        ok &= writeSeed(enemies, ("v" + std::to_string(version)).c_str(), seed);
    }

    // Test creature blocks at each class version: the first byte picks the class, the second the version - 1.
    const std::filesystem::path creatures = base / "creature_properties_seeds";
    // The versions differ by what they leave out. Version 1 has the speed, the flee pattern and
    // the three patrol lines; version 2 swaps the flee pattern for two patrol point indices;
    // version 3 has only the model name and the motion state after the common enemy lines.
    for (const int32_t version : {1, 2, 3}) {
        missionwriter::CBlock lines;
        // Each creature block starts with the same lines for the classes above it, and the class's
        // own lines follow. The order of the two calls is the order in the block.
        missionwriter::defaultEnemyLines(lines);
        if (version <= 2) {
            lines.floatValue(1.25f, "speed");
        }
        lines.string("testcreature.dfm", "modelName");
        lines.open("motion state").line("\"stand\",0").close();
        if (version == 1) {
            lines.string("flee*", "fleeNamePattern");
        }
        if (version <= 2) {
            lines.floatValue(0.75f, "courage").string("none", "postModeCond").actorRef("(none)", "nextPatrolPoint");
        }
        if (version == 2) {
            lines.intValue(2, "largestPatrolPointIndex").intValue(1, "currentPatrolPointIndex");
        }
        // Class index 0 and version 1 make a head of two zero bytes, which creatureSeedHead()
        // keeps. The class name inside the block must belong to the index in the head, here and in
        // the creature seeds that follow.
        const std::string seed =
            creatureSeedHead(0, version) + missionwriter::actorBlock("TestCreature", "Crawler", lines);
        ok &= writeSeed(creatures, ("v" + std::to_string(version)).c_str(), seed);
    }

    // Bat blocks at each class version.
    for (int32_t version = 1; version <= 6; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SBatProps bat;
        // One persona value is moved away from its default, so a reader that skips or shifts the
        // persona lines gives a visibly different bat.
        bat.persona[2] = 0.75f;
        missionwriter::batProps(lines, version, bat);
        const std::string seed = creatureSeedHead(1, version) + missionwriter::actorBlock("CBatCreature", "Bat", lines);
        ok &= writeSeed(creatures, ("bat" + std::to_string(version)).c_str(), seed);
    }
    // A Beliar block.
    {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SBeliarProps beliar;
        // The flag and its condition are set together, so the block holds a named condition and
        // not just the default.
        beliar.postModeFlag = 1;
        beliar.postModeCond = "isNight";
        missionwriter::beliarProps(lines, 1, beliar);
        const std::string seed = creatureSeedHead(2, 1) + missionwriter::actorBlock("CBeliar", "Beliar", lines);
        ok &= writeSeed(creatures, "beliar1", seed);
    }

    // Soldier blocks at each class version: the fourth class of the table.
    for (int32_t version = 1; version <= 13; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SSoldierProps soldier;
        // The same values are given at all 13 versions. soldierProps() is told the version and
        // decides which of them get a line, so a value without a place in an old layout is not an
        // error here.
        soldier.persona[2] = 0.75f;
        soldier.soldierType = 3;
        soldier.outfit = 2;
        missionwriter::soldierProps(lines, version, soldier);
        const std::string seed = creatureSeedHead(3, version) + missionwriter::actorBlock("CSoldier", "Grunt", lines);
        ok &= writeSeed(creatures, ("soldier" + std::to_string(version)).c_str(), seed);
    }

    // A mauler block: the fifth class of the table.
    {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SMaulerProps mauler;
        mauler.postModeFlag = 1;
        mauler.postModeCond = "isNight";
        missionwriter::maulerProps(lines, 1, mauler);
        const std::string seed = creatureSeedHead(4, 1) + missionwriter::actorBlock("CMauler", "Mauler", lines);
        ok &= writeSeed(creatures, "mauler1", seed);
    }
    // Gemini twin blocks, one per twin and one with a twin index out of range: class 8.
    for (const int32_t twin : {0, 1, 7}) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        // Class index 8 at its only version used here. The three files differ in nothing but the
        // twin index.
        missionwriter::SGeminiProps gemini;
        gemini.twinIndex = twin;
        missionwriter::geminiProps(lines, 1, gemini);
        const std::string seed = creatureSeedHead(8, 1) + missionwriter::actorBlock("CGemini", "Twin", lines);
        ok &= writeSeed(creatures, ("gemini" + std::to_string(twin)).c_str(), seed);
    }
    // Daemite warrior blocks at each class version: the seventh class of the table.
    for (int32_t version = 1; version <= 3; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SDaemWarProps warrior;
        warrior.holdPosFlag = 1;
        warrior.holdPosCond = "isNight";
        // The persona has at least seven values here; index 6 is changed, where the bat and the
        // soldier change index 2.
        warrior.persona[6] = 0.9f;
        missionwriter::daemWarProps(lines, version, warrior);
        const std::string seed = creatureSeedHead(6, version) + missionwriter::actorBlock("CDaemWar", "Warrior", lines);
        ok &= writeSeed(creatures, ("daemwar" + std::to_string(version)).c_str(), seed);
    }
    // Daemite blocks at each class version (the sixth class of the table), one naming a host.
    for (int32_t version = 1; version <= 4; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SDaemiteProps daemite;
        daemite.persona[2] = 0.75f;
        daemite.decisionThrottle = 1;
        missionwriter::daemiteProps(lines, version, daemite);
        const std::string seed = creatureSeedHead(5, version) + missionwriter::actorBlock("CDaemite", "Daemite", lines);
        ok &= writeSeed(creatures, ("daemite" + std::to_string(version)).c_str(), seed);
    }
    // Mutate blocks at each class version, one naming the second model.
    for (int32_t version = 1; version <= 5; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SMutateProps mutate;
        mutate.postMode = 2;
        mutate.holdPosCond = "isNight";
        mutate.persona[6] = 0.9f;
        mutate.postModeFlag = 1;
        // Version 3 alone names the other model, so the choice of model is tried once and the
        // remaining four files share the usual one.
        mutate.modelName = version == 3 ? "mutate_2.dfm" : "mutate.dfm";
        missionwriter::mutateProps(lines, version, mutate);
        const std::string seed = creatureSeedHead(12, version) + missionwriter::actorBlock("CMutate", "Mutate", lines);
        ok &= writeSeed(creatures, ("mutate" + std::to_string(version)).c_str(), seed);
    }
    // A daemite cluster block: the eighth class of the table.
    {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::daemiteClusterProps(lines, missionwriter::SDaemiteClusterProps{});
        const std::string seed =
            creatureSeedHead(7, 1) + missionwriter::actorBlock("CDaemiteCluster", "Cluster", lines);
        ok &= writeSeed(creatures, "cluster1", seed);
    }
    // Tethered bat blocks, with and without a sound: class index 16.
    for (const char* const sound : {"", "bat-squeak.wav @ 2"}) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::STVBatProps bat;
        bat.batSound = sound;
        // The first character tells the two rounds apart: an empty sound goes with state 0 and the
        // name "tvbat0", the other with state 3 and "tvbat3". Both the state and the file name use
        // the same test and must be changed together.
        bat.state = sound[0] == '\0' ? 0 : 3;
        missionwriter::tvBatProps(lines, bat);
        const std::string seed = creatureSeedHead(16, 1) + missionwriter::actorBlock("CTVBat", "TVBat", lines);
        ok &= writeSeed(creatures, sound[0] == '\0' ? "tvbat0" : "tvbat3", seed);
    }
    // A priest block: class index 17.
    {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::thuleProps(lines, missionwriter::SThuleProps{});
        const std::string seed = creatureSeedHead(17, 1) + missionwriter::actorBlock("CThule", "Priest", lines);
        ok &= writeSeed(creatures, "thule1", seed);
    }
    // Nest blocks, with and without a birth condition: class index 15 at version 3.
    for (const char* const condition : {"none", "birthNow"}) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SNestProps nest;
        nest.birthEvent = condition;
        missionwriter::nestProps(lines, nest);
        // The version 3 appears only in the head, since nestProps() takes no version. The
        // comparison in the next line goes through std::string because condition is a plain
        // pointer.
        const std::string seed = creatureSeedHead(15, 3) + missionwriter::actorBlock("CNest", "Nest", lines);
        ok &= writeSeed(creatures, std::string(condition) == "none" ? "nest3" : "nest3birth", seed);
    }
    // Mech blocks at each class version (index 13), the last one hardened.
    for (int32_t version = 1; version <= 4; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SMechProps mech;
        mech.holdPosFlag = 1;
        mech.persona[1] = 0.8f;
        // Only version 4 sets the mode to 1. The flag and the persona value are the same in all
        // four files.
        mech.mechMode = version == 4 ? 1 : 0;
        missionwriter::mechProps(lines, version, mech);
        const std::string seed = creatureSeedHead(13, version) + missionwriter::actorBlock("CMech", "Mech", lines);
        ok &= writeSeed(creatures, ("mech" + std::to_string(version)).c_str(), seed);
    }
    // Maraisreq blocks at each class version (index 10), a dormant one among them.
    for (int32_t version = 1; version <= 8; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SMaraisreqProps marai;
        marai.postMode = 2;
        marai.persona[6] = 0.8f;
        marai.dormant = 1;
        missionwriter::maraisreqProps(lines, version, marai);
        const std::string seed = creatureSeedHead(10, version) + missionwriter::actorBlock("CMaraisreq", "Marai", lines);
        ok &= writeSeed(creatures, ("maraisreq" + std::to_string(version)).c_str(), seed);
    }
    // Queen blocks at each class version (index 11).
    for (int32_t version = 1; version <= 3; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::SQueenProps queen;
        queen.holdPosCond = "isNight";
        missionwriter::queenProps(lines, version, queen);
        const std::string seed = creatureSeedHead(11, version) + missionwriter::actorBlock("CQueen", "queen", lines);
        ok &= writeSeed(creatures, ("queen" + std::to_string(version)).c_str(), seed);
    }
    // The queen's reveal command: its argument text.
    {
        const std::filesystem::path reveal = base / "reveal_queen_seeds";
        // The seeds begin with the bracket because the command's name is not part of the input.
        // They cover a missing closing bracket, no name at all, blanks around the name and a name
        // of 600 characters.
        ok &= writeSeed(reveal, "named", "(queen)");
        ok &= writeSeed(reveal, "open", "(queen");
        ok &= writeSeed(reveal, "empty", "()");
        ok &= writeSeed(reveal, "nobody", "( nobody )");
        ok &= writeSeed(reveal, "long", "(" + std::string(600, 'q') + ")");
    }
    // Heinrich blocks at each class version: the evil mode from version 4.
    for (int32_t version = 1; version <= 4; ++version) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        // The mode is passed as 1 for each version, and the writer leaves it out where the layout
        // has no line for it.
        missionwriter::heinrichProps(lines, version, 1);
        const std::string seed =
            creatureSeedHead(9, version) + missionwriter::actorBlock("CHeinrich", "heinrich", lines);
        ok &= writeSeed(creatures, ("heinrich" + std::to_string(version)).c_str(), seed);
    }
    // heinrichStrike texts after the command name.
    const std::filesystem::path strikes = base / "heinrich_strike_seeds";
    ok &= writeSeed(strikes, "strike", "(guard, post)");
    // Later commands in the same text carry their full name, as only the first one has been
    // stripped of it. This one names the same actor as both arguments, with uneven blanks; the
    // next has a missing comma, a missing bracket and no arguments.
    ok &= writeSeed(strikes, "none", "(gate, post); heinrichStrike( guard ,  guard )");
    ok &= writeSeed(strikes, "broken", "(guard post); heinrichStrike(guard, post; heinrichStrike()");
    ok &= writeSeed(strikes, "unknown", "(nobody, post)");
    // Vampire blocks of each kind at versions 1 and 2: class index 14.
    for (const int32_t version : {1, 2}) {
        for (const char* const model : {"vampette.dfm", "vamp.dfm", "hedrox.dfm"}) {
            missionwriter::CBlock lines;
            missionwriter::defaultEnemyLines(lines);
            missionwriter::SVampireProps vampire;
            vampire.modelName = model;
            missionwriter::vampireProps(lines, version, vampire);
            const std::string seed =
                creatureSeedHead(14, version) + missionwriter::actorBlock("CVampire", "Vampire", lines);
            // strcspn() gives the length up to the first dot, so the extension is dropped:
            // "hedrox.dfm" at version 2 gives "vampire2_hedrox". Both version and model are needed
            // in the name, or the six files would overwrite one another.
            const std::string seedName = "vampire" + std::to_string(version) + "_" + std::string(model, std::strcspn(model, "."));
            ok &= writeSeed(creatures, seedName.c_str(), seed);
        }
    }

    // Gun blocks at every gun class version, typed, outside the table and custom.
    const std::filesystem::path guns = base / "gun_props_seeds";
    // Four versions by five types make 20 files. The weapon lines stay at version 11 throughout,
    // so that only the gun's own part varies.
    for (const int32_t version : {0, 1, 2, 3}) {
        for (const int32_t type : {0, 8, 15, 31, 99}) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
            missionwriter::SWeaponProps weapon;
            weapon.modelName = "luger.SMF";
            missionwriter::weaponProps(lines, 11, weapon);
            // Type 31 is the only one that gets 1 as its last argument; the others get 0. The head
            // byte below is the version as it stands, and version 0 gives a zero byte that
            // std::string(1, ...) keeps.
            missionwriter::gunProps(lines, version, type, type == 31 ? 1 : 0);
            const std::string seed =
                std::string(1, static_cast<char>(version)) + missionwriter::actorBlock("CGun", "Gun", lines);
            ok &= writeSeed(guns, ("v" + std::to_string(version) + "t" + std::to_string(type)).c_str(), seed);
        }
    }

    // Glass blocks at every class version, one of them loaded broken.
    const std::filesystem::path panes = base / "glass_props_seeds";
    for (int32_t version = 1; version <= 12; ++version) {
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        missionwriter::SGlassProps props;
        // Each special value belongs to a few versions only: version 5 is loaded broken, 10 has a
        // break condition that is already true, 11 is a mirror, and from 8 on there is a glow
        // texture. Spreading them keeps one feature from masking another in the same file.
        props.shattered = version == 5 ? 1 : 0;
        props.breakEvent = version == 10 ? "true" : "";
        props.mirrorFlag = version == 11 ? 1 : 0;
        props.glowTexture = version >= 8 ? "glow.tif" : "";
        missionwriter::glassProps(lines, version, props);
        const std::string seed =
            std::string(1, static_cast<char>(version)) + missionwriter::actorBlock("CGlass", "Pane", lines);
        ok &= writeSeed(panes, ("v" + std::to_string(version)).c_str(), seed);
    }

    // Box actor blocks at the versions whose layouts differ; the first byte is the version - 1.
    const std::filesystem::path boxes = base / "boxactor_props_seeds";
    for (const int32_t version : {1, 4, 6, 9, 20, 24, 35, 36}) {
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        // The same values go into every version and boxActorProps() picks the lines that version
        // has. The negative fps and a lamp event that is true from the start are there on purpose
        // as unusual but readable input.
        missionwriter::SBoxActorProps props;
        props.modelName = "crate.smf";
        props.weightInPounds = 10.0f;
        props.anchored = 0;
        props.canBreak = 2;
        props.hitSound = "thud.wav";
        props.fps = -30.0f;
        props.litebulbFlag = 1;
        props.liteOnEvent = "true";
        props.explosiveForce = 5.0f;
        missionwriter::boxActorProps(lines, version, props);
        // Version 1 gives the byte 0 and version 36 the byte 35. This is the enemies' rule, and it
        // differs from the guns and the glass above, whose byte is the version itself.
        const std::string seed =
            std::string(1, static_cast<char>(version - 1)) + missionwriter::actorBlock("CBoxActor", "Crate", lines);
        ok &= writeSeed(boxes, ("v" + std::to_string(version)).c_str(), seed);
    }

    // Flame and chain blocks at every class version; the first byte is the version times two, plus
    // one for the chain.
    const std::filesystem::path flamesAndChains = base / "flame_chain_props_seeds";
    for (int32_t version = 1; version <= 11; ++version) {
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
        missionwriter::SFlameProps flame;
        flame.globeScalar = 2.0f;
        flame.onEvent = "true";
        flame.offEvent = "none";
        flame.playSound = 1;
        missionwriter::flameProps(lines, version, flame);
        // The target takes the class from the low bit and the version from the remaining bits:
        // version 11 gives 22, whose low bit 0 means flame and whose half is 11 again.
        const std::string seed =
            std::string(1, static_cast<char>(version << 1)) + missionwriter::actorBlock("CFlame", "Torch", lines);
        ok &= writeSeed(flamesAndChains, ("flame" + std::to_string(version)).c_str(), seed);
    }
    for (int32_t version = 1; version <= 4; ++version) {
        // The target checks that a chain keeps 2 to 25 vertices, so the counts are one ordinary
        // value and the nearest ones outside on either side, 1 and 26. The count of 1 also comes
        // with a weight of 0. The chain's target names an actor that is not there.
        for (const int32_t count : {11, 1, 26}) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, 14, missionwriter::SBaseProps{});
            missionwriter::SChainProps chain;
            chain.vertexCount = count;
            chain.target = "Nobody";
            chain.weight = count == 1 ? 0.0f : 1.0f;
            missionwriter::chainProps(lines, version, chain);
            // << binds tighter than |, so version 4 gives 8 | 1 = 9. The low bit selects the
            // chain, and 9 >> 1 gives the version 4 back.
            const std::string seed = std::string(1, static_cast<char>(version << 1 | 1)) +
                                     missionwriter::actorBlock("CChain", "Chain", lines);
            ok &= writeSeed(flamesAndChains, ("chain" + std::to_string(version) + "n" + std::to_string(count)).c_str(),
                            seed);
        }
    }

    // Characters at the versions whose layouts differ, heroes at the refused and the current
    // version, placeholders with and without the hero type.
    for (const int32_t version : {5, 11, 15, 16}) {
        missionwriter::SMission walkers;
        walkers.sets = {"hall"};
        walkers.classes = missionClasses();
        // Entry 6 of missionClasses() is CCharacter. Its version applies to the whole file, so the
        // walker and the hero below are both written with character lines of this version.
        walkers.classes[6].second = version;
        missionwriter::CBlock box;
        missionwriter::baseProps(box, 14, missionwriter::SBaseProps{});
        missionwriter::addActor(walkers, "TestDoor", "Box", box);
        missionwriter::CBlock walker;
        missionwriter::baseProps(walker, 14, missionwriter::SBaseProps{});
        missionwriter::SCharacterProps props;
        // The walker holds Box in a hand, at an offset of 1.5 in the second coordinate, and also
        // has it as the goal of its scripted walk. Box is added before the walker, so both names
        // are known by then.
        missionwriter::SCarryEntry held;
        held.hand = 2;
        held.actor = "Box";
        held.position[1] = 1.5f;
        props.hands = {held};
        props.cloth = {"cape.cl"};
        props.scriptWalkDest = "Box";
        missionwriter::characterProps(walker, version, props);
        missionwriter::addActor(walkers, "TestWalker", "Guard", walker);
        missionwriter::CBlock hero;
        missionwriter::baseProps(hero, 14, missionwriter::SBaseProps{});
        missionwriter::characterProps(hero, version, missionwriter::SCharacterProps{});
        // The hero's own lines follow the base and the character lines, and the hero type comes
        // last as the line of the most derived class.
        missionwriter::heroProps(hero, "\"stand\",0", {1, 0, 1}, 0);
        hero.intValue(1, "heroType");
        missionwriter::addActor(walkers, "CMainCharacter", "Kessa", hero);
        ok &= writeSeed(missions, ("character" + std::to_string(version)).c_str(), missionwriter::missionText(walkers));
        if (version == 16) {
            // Entry 8 is CHero. Only the version in the class list is changed to 13; the blocks
            // are the ones already written. Since walkers is altered in place, this seed has to
            // come after the character seed of the same round.
            walkers.classes[8].second = 13;
            ok &= writeSeed(missions, "hero13", missionwriter::missionText(walkers));
        }
    }
    // Heroes of every type, one outside the four, and a block of class version 1 without the type.
    for (const int32_t heroType : {1, 2, 3, 4, 9, 0}) {
        // The mission is built anew for each type. The value 0 does not mean a type but a block
        // without the type line, and for it the class version of the last list entry,
        // CMainCharacter, is lowered to 1.
        missionwriter::SMission heroes;
        heroes.sets = {"hall"};
        heroes.classes = missionClasses();
        missionwriter::CBlock hero;
        missionwriter::baseProps(hero, 14, missionwriter::SBaseProps{});
        missionwriter::characterProps(hero, 16, missionwriter::SCharacterProps{});
        missionwriter::heroProps(hero, "\"stand\",0", {1, 1}, 0);
        if (heroType != 0) {
            hero.intValue(heroType, "heroType");
        } else {
            heroes.classes.back().second = 1;
        }
        // Both heroes are added from the same block, so the file has two actors of this class that
        // differ only in their names.
        missionwriter::addActor(heroes, "CMainCharacter", "Kessa", hero);
        missionwriter::addActor(heroes, "CMainCharacter", "Vudar", hero);
        ok &= writeSeed(missions, ("heroType" + std::to_string(heroType)).c_str(), missionwriter::missionText(heroes));
    }
    for (const int32_t version : {3, 4}) {
        missionwriter::SMission starts;
        starts.sets = {"hall"};
        starts.classes = missionClasses();
        // Entry 3 is the hero placeholder. The hero type line is written from version 4 on, and
        // the version in the list has to change with it, or the reader would expect a line too
        // many or too few.
        starts.classes[3].second = version;
        missionwriter::CBlock start;
        missionwriter::baseProps(start, 14, missionwriter::SBaseProps{});
        start.intValue(0, "index").string("Hero", "heroName").intValue(0, nullptr);
        if (version >= 4) {
            start.intValue(2, "heroType");
        }
        missionwriter::addActor(starts, "CHeroPlaceholder", "Start", start);
        ok &= writeSeed(missions, ("placeholder" + std::to_string(version)).c_str(), missionwriter::missionText(starts));
    }
    // ok has gathered the results of every section, so a single failed seed is enough for a
    // non-zero exit status, even though the other files have been written.
    return ok ? 0 : 1;
}
