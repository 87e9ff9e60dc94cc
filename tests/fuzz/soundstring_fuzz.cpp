// Sound strings on any text against a small sample table: no fault, the option stack and the
// sound lock come back as they were, and the match list never passes its 40 names.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/sound.h"
#include "sound/sndmain.h"
#include "tools/sound/CSoundWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void quiet(const char*) {}

void setUpTable() {
    enterFuzzFolder();
    setSoundLogSink(quiet);
    setSoundOutputMode(16, 2, 22050);
    setSoundOutputActive(1);
    std::vector<STableRow> rows;
    std::vector<std::string> names = {"boom", "explode1", "explode2", "hit10", "step1-a", "vox2-a"};
    for (int32_t i = 0; i < 45; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "crowd%02d", i);
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        STableRow row;
        row.name = name;
        rows.push_back(row);
        SampleInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
        info.type = 1;
        info.bits = 16;
        info.channels = 1;
        info.rate = 22050;
        info.length = 100;
        createUserSample(info);
    }
    const std::string table = makeSampleTable(rows);
    std::error_code error;
    std::filesystem::create_directory("sound", error);
    writeFuzzFile("sound/samplelist.txt", reinterpret_cast<const uint8_t*>(table.data()), table.size());
    loadSampleTable("samplelist.txt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static const bool ready = (setUpTable(), true);
    (void)ready;
    if (size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CVector at{1.0f, 2.0f, 3.0f};
    // A fatal error ends the program, leaving the delayed form's pushed options behind; only a
    // string that was accepted must leave the stack as it found it.
    bool accepted = false;
    runGuarded([&] {
        gSound.playAt(nullptr, text.c_str(), at);
        gSound.playAttachedDelayed(&at, text.c_str(), &at, 0.1f);
        accepted = true;
    });
    char name[64];
    gSound.pickSampleName(name, text.c_str());
    gSound.cacheSamples(text.c_str());
    gSound.getSoundLength(text.c_str());
    gSound.setMusic(text.c_str());
    gSound.setAmbientSound(text.c_str());
    if (gSound.matchCount < 0 || gSound.matchCount > CSound::kMaxMatches) {
        fuzzCheckFailed("a match list past its size");
    }
    if ((accepted && nextSfxOptionsDepth() != 0) || isSoundLocked()) {
        fuzzCheckFailed("the option stack or the sound lock left changed");
    }
    while (nextSfxOptionsDepth() > 0) {
        popSfxOptions();
    }
    gSound.stopOwnerSounds(&at);
    killAllSfx();
    return 0;
}
