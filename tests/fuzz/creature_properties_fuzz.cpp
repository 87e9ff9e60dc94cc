// A creature's property block on any input: the first byte picks the class and the class version,
// the rest is the block. What loads is set up on the class's stand-in rig and saved; loading what
// was saved and saving again gives the same text. Creature classes join the table as they are built.
#include "tests/fuzz/propsfuzz.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/creatures/batCreature.h"
#include "core/creatures/beliar.h"
#include "core/creatures/daemiteWarrior.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/gemini.h"
#include "core/creatures/heinrich.h"
#include "core/creatures/mauler.h"
#include "core/creatures/mech.h"
#include "core/creatures/mutate.h"
#include "core/creatures/nest.h"
#include "core/creatures/maraisreq.h"
#include "core/creatures/queen.h"
#include "core/creatures/soldier/soldier.h"
#include "core/creatures/thule.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/tvBat.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tests/common/TestCreature.h"
#include "tests/common/TestModels.h"
#include "tools/creatures/batrig.h"
#include "tools/creatures/beliarrig.h"
#include "tools/creatures/creaturerig.h"
#include "tools/creatures/daemwarrig.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/creatures/maulerrig.h"
#include "tools/creatures/mechrig.h"
#include "tools/creatures/mutaterig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/creatures/queenrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/thulerig.h"
#include "tools/creatures/tvbatrig.h"
#include "tools/creatures/twinrig.h"
#include "tools/creatures/vampirerig.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kSkeletonTag = 0x5F736B6C;
constexpr uint32_t kModelTag = 0x5F64666D;

// The rig's skeleton and model held by the managers under the class's model name.
void loadRig(const std::string& base, const creaturerig::SCreatureRigDesc& rig) {
    const std::vector<uint8_t> skeleton = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
    CInStreamMemory skl(skeleton.data(), static_cast<int32_t>(skeleton.size()));
    packageHandler__skl(kSkeletonTag, (base + ".skl").c_str(), &skl);
    const std::string model = deformablewriter::deformableFile(creaturerig::creatureModel(rig, base + ".skl"));
    CInStreamMemory dfm(model.data(), static_cast<int32_t>(model.size()));
    packageHandler__dfm(kModelTag, (base + ".dfm").c_str(), &dfm);
}

// Files read from "models" at set-up (Beliar's cape) go into a folder of their own, made current
// and removed at exit.
std::filesystem::path gFolder;

void writeRigFiles(const std::string& base, const creaturerig::SCreatureRigDesc& rig) {
    for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig)) {
        if (path.ends_with(".jug")) {
            std::filesystem::create_directories(gFolder / "models");
            std::ofstream(gFolder / path, std::ios::binary) << bytes;
        }
    }
}

// The skeleton manager holds fewer skeletons than there are creature rigs: each input loads only
// the rigs of the class it exercises, into managers emptied first.
void loadRigsOf(const int32_t classIndex) {
    resetSkeletonAndModelManagers();
    switch (classIndex) {
        case 0: loadRig("testcreature", testCreatureRig()); break;
        case 1: loadRig("bigbat", creaturerig::batRig()); break;
        case 2: loadRig("beliar", creaturerig::beliarRig()); break;
        case 3: loadRig("soldier", creaturerig::soldierRig()); break;
        case 4: loadRig("mauler", creaturerig::maulerRig()); break;
        case 5: loadRig("daemite", creaturerig::daemiteRig()); break;
        case 6: loadRig("daem_war", creaturerig::daemWarRig()); break;
        case 7:
            loadRig("pure_cluster", creaturerig::daemiteClusterRig());
            loadRig("daemite", creaturerig::daemiteRig());
            break;
        case 8: loadRig("twin", creaturerig::twinRig()); break;
        case 9: loadRig("heinrich", creaturerig::heinrichRig()); break;
        case 10: loadRig("marai3", creaturerig::maraisreqRig()); break;
        case 11: loadRig("Queen", creaturerig::queenRig()); break;
        case 12:
            loadRig("mutate", creaturerig::mutateRig("mutate"));
            loadRig("mutate_2", creaturerig::mutateRig("mutate_2"));
            break;
        case 13: loadRig("mech", creaturerig::mechRig()); break;
        case 14: {
            const char* const vampireBases[] = {"vampette", "vamp", "hedrox"};
            for (const int32_t kind : {1, 2, 3}) {
                loadRig(vampireBases[kind - 1], creaturerig::vampireRig(kind));
            }
            break;
        }
        case 15: loadRig("nest", creaturerig::nestRig()); break;
        case 16: loadRig("bat", creaturerig::tvBatRig()); break;
        case 17: loadRig("thule", creaturerig::thuleRig()); break;
        default: fuzzCheckFailed("a fuzzed class without rigs");
    }
}

// What every input shares: scratch memory, the texture cache, and the files the classes read from
// "models" at set-up (bone simulations, capes, the pulpit, the twins' disc), in a folder of their
// own made current and removed at exit. Done once; a failure here is the target's own fault.
void prepareOnce() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    bool done = false;
    runGuarded([&done] {
        initScratchMemory();
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        gFolder = std::filesystem::temp_directory_path() / ("vyx-creature-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(gFolder / "models");
        std::filesystem::current_path(gFolder);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(gFolder, ignored);
        });
        writeRigFiles("beliar", creaturerig::beliarRig());
        writeRigFiles("thule", creaturerig::thuleRig());
        const auto [pulpitPath, pulpitBytes] = creaturerig::thulePulpitFile();
        std::ofstream(gFolder / pulpitPath, std::ios::binary) << pulpitBytes;
        writeRigFiles("nest", creaturerig::nestRig());
        for (const auto& [path, bytes] : creaturerig::twinFiles()) {
            if (path.ends_with(".jug") || path.ends_with(".smb")) {
                std::ofstream(gFolder / path, std::ios::binary) << bytes;
            }
        }
        for (const int32_t kind : {1, 2, 3}) {
            for (const auto& [path, bytes] : creaturerig::vampireFiles(kind)) {
                if (path.ends_with(".jug")) {
                    std::ofstream(gFolder / path, std::ios::binary) << bytes;
                }
            }
        }
        done = true;
    });
    if (!done) {
        fuzzCheckFailed("the creature rigs' shared set-up failed");
    }
}

template <typename TCreature>
void exercise(const uint8_t* const data, const size_t size, const int32_t version) {
    resetLoadedVersions();
    TCreature::loadedVersion = version;
    CInStreamMemory in(data, static_cast<int32_t>(size));
    TCreature first;
    CBraskActor::load(&first, in);
    first.setup();
    if (first.name[0] == '\0') {
        return;
    }
    resetLoadedVersions();
    checkSavedBlockReloads(first);
}

struct SFuzzedClass {
    // The first byte of a seed that picks the class.
    int32_t index;
    int32_t versions;
    void (*run)(const uint8_t*, size_t, int32_t);
};

const SFuzzedClass kClasses[] = {
    {0, TestCreature::kVersion, exercise<TestCreature>},
    {1, CBatCreature::kVersion, exercise<CBatCreature>},
    {2, CBeliar::kVersion, exercise<CBeliar>},
    {3, CSoldier::kVersion, exercise<CSoldier>},
    {4, CMauler::kVersion, exercise<CMauler>},
    {5, CDaemite::kVersion, exercise<CDaemite>},
    {6, CDaemWar::kVersion, exercise<CDaemWar>},
    {7, CDaemiteCluster::kVersion, exercise<CDaemiteCluster>},
    {14, CVampire::kVersion, exercise<CVampire>},
    {16, CTVBat::kVersion, exercise<CTVBat>},
    {17, CThule::kVersion, exercise<CThule>},
    {15, CNest::kVersion, exercise<CNest>},
    {13, CMech::kVersion, exercise<CMech>},
    {12, CMutate::kVersion, exercise<CMutate>},
    {10, CMaraisreq::kVersion, exercise<CMaraisreq>},
    {11, CQueen::kVersion, exercise<CQueen>},
    {8, CGemini::kVersion, exercise<CGemini>},
    {9, CHeinrich::kVersion, exercise<CHeinrich>},
};

// The class of the index, else the one the byte falls on in the table.
const SFuzzedClass& fuzzedClass(const uint8_t index) {
    for (const SFuzzedClass& fuzzed : kClasses) {
        if (fuzzed.index == index) {
            return fuzzed;
        }
    }
    return kClasses[index % std::size(kClasses)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 2 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    prepareOnce();
    // The first byte picks the class, the second its version.
    const SFuzzedClass& fuzzed = fuzzedClass(data[0]);
    const int32_t version = 1 + data[1] % fuzzed.versions;
    bool rigsLoaded = false;
    runGuarded([&] {
        loadRigsOf(fuzzed.index);
        rigsLoaded = true;
    });
    if (!rigsLoaded) {
        fuzzCheckFailed("a creature rig did not load");
    }
    runGuarded([&] { fuzzed.run(data + 2, size - 2, version); });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
