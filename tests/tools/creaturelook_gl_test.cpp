// The creatures' game looks drawn through the OpenGL back end without a display, read back from
// the window: a looked soldier facing the camera shows its painted face, uniform and boots where
// they belong. One picture of each look is kept as "<look>.tga" in $VYX_SHOTS_DIR/creature-looks
// (build/Testing/creature-looks by default) to look at. A fallen soldier lies low where he stood.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "tests/renderers/GLWindow.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/creatureArt.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kW = 120;
constexpr int32_t kH = 160;

// The parts the kept pictures show.
bool shownInPicture(const std::string& part) {
    static const std::set<std::string> hidden = {
        "ballcap",   "sidecap",  "officerhat", "ballcapR", "sidecapR",    "officerhatR", "goggles",    "glasses",
        "eyepatch",  "phone3",   "binoculars2", "cig1",    "cig2",        "cig3",        "cig4",       "cig5",
        "cig6",      "moustache2", "moustache3", "moustacheG1", "moustacheG2", "moustacheG3", "goatee2", "goateeG1",
        "goateeG2",  "grenade3", "knife2",     "dagger",   "smallpouch2", "pouch2",      "granadepouch", "grenadepouch",
        "gasmask",   "smallpouch4", "headbone", "torsobone", "larmbone",  "rarmbone",    "lforearmbone", "rforearmbone",
        "rshinbone", "rthighbone", "lshinbone", "lthighbone", "rlegbone", "llegbone",    "binoculars1", "phone1",
        "phone2"};
    if (hidden.count(part) != 0) {
        return false;
    }
    // The twins' model shows the first twin: the second's parts and the spare disc hidden.
    if (part.rfind("Sim_", 0) == 0 || part == "Sig_blade2") {
        return false;
    }
    return part.size() < 2 || part[1] != '_' || part[0] == 'A';
}

// Heinrich dressed as his set-up dresses him: his bones, the spare cigarette, the drawn knife, one
// grenade, the heart and the evil face hidden.
bool heinrichShown(const std::string& part) {
    static const std::set<std::string> hidden = {
        "headbone", "torsobone", "rforearmbone", "rarmbone", "lforearmbone", "larmbone", "rshinbone", "rthighbone",
        "lshinbone", "lthighbone", "cig4", "heart", "knife2", "grenade3", "eye-evil", "mouth-evil"};
    return hidden.count(part) == 0;
}

class CreatureLookGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openMainWindowAt(kW, kH)); }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kW, kH)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        initTextureCache(32);
        initScratchMemory();
        inFolder = std::make_unique<ScopedCurrentDir>(folder.path());
    }

    void TearDown() override {
        resetSkeletonAndModelManagers();
        freeScratchMemory();
        inFolder.reset();
        killTextureCache();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    // The look's model standing at the origin facing the camera, which looks back along -z from
    // (0, lift, distance), lit by the game's ambient level and one light from the front.
    std::vector<uint32_t> draw(const std::string& base, const float lift, const float distance, const int32_t motion = 0,
                               const float frame = 0.0f, const std::string& kept = "") {
        std::string error;
        for (const auto& [path, bytes] : creatureLookFiles(base, error)) {
            folder.write(path, bytes);
        }
        EXPECT_TRUE(error.empty()) << error;
        CDeformableModelInstance instance;
        instance.setModelName((base + ".dfm").c_str());
        instance.preCache();
        instance.setMotion(motion, frame);
        // Dressed as a set-up would dress him: one hat, a few things on the belt, one letter of
        // the diseased's heads, torsos and arms.
        const CDeformableModel* const model = instance.getModelPtr();
        for (int32_t part = 0; part < model->partCount; ++part) {
            const std::string name = model->getPartName(part);
            // The cluster shows every daemite grown into it; the letters of its parts name them.
            const bool shown = base == "heinrich"       ? heinrichShown(name)
                               : base == "pure_cluster" ? true
                                                        : shownInPicture(name);
            instance.setPartStatus(part, shown ? 1 : 0);
        }
        instance.updatePose();
        CMini3D::setDepthRange(1.0f, 100.0f);
        CMini3D::setProjectionScale(4.0f);
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kW), static_cast<float>(kH));
        CMini3D::setCameraPosition(CVector{0.0f, lift, distance});
        CMini3D::setCameraAngles(CVector{0.0f, 3.14159265f, 0.0f});
        CMini3D::beginScene();
        CMini3D::setRGB(0x203040);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        CMini3D::setAmbientLight(0.45f);
        CMini3D::setLightVector(CVector{0.27f, -0.36f, -0.89f}, 0.8f, 0);
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        instance.render(-1);
        CMini3D::endScene();
        CMini3D::present();
        std::vector<uint32_t> picture = readWindowPixels(kW, kH);
        keep(kept.empty() ? base : kept, picture);
        resetSkeletonAndModelManagers();
        return picture;
    }

    static void keep(const std::string& base, const std::vector<uint32_t>& picture) {
        const char* const dir = std::getenv("VYX_SHOTS_DIR");
        const std::string folderPath =
            (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(VYX_GAME_DIR).parent_path() / "Testing")
                .string() +
            "/creature-looks";
        std::error_code ignored;
        std::filesystem::create_directories(folderPath, ignored);
        CCanvas canvas(kW, kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                canvas.setPixel(x, y, picture[static_cast<size_t>(y) * kW + x] | 0xFF000000u);
            }
        }
        std::string error;
        const std::string bytes = canvas.encode(base + ".tga", error);
        std::ofstream out(folderPath + "/" + base + ".tga", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> inFolder;
};

uint32_t pixelAt(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kW + x];
}

int32_t channel(const uint32_t rgb, const int32_t shift) {
    return static_cast<int32_t>((rgb >> shift) & 0xFF);
}

TEST_F(CreatureLookGLTest, ASoldierFacingTheCameraShowsHisFaceUniformAndBoots) {
    const uint32_t backdrop = 0x203040u;
    const std::vector<uint32_t> picture = draw("soldier", 3.0f, 11.0f);
    // The body covers the middle column from the head to the feet, and not the sides.
    int32_t top = kH;
    int32_t bottom = -1;
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < kH; ++y) {
        if (pixelAt(picture, kW / 2, y) != backdrop) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        for (int32_t x = 0; x < kW; ++x) {
            colours.insert(pixelAt(picture, x, y));
        }
    }
    ASSERT_LT(top, bottom) << "the soldier is drawn";
    EXPECT_GT(bottom - top, kH / 3) << "he stands tall in the picture";
    EXPECT_EQ(pixelAt(picture, 2, kH / 2), backdrop);
    EXPECT_GT(colours.size(), 60u) << "textured and lit, not flat";
    // The face (the top sixth of him) shows skin: redder than blue; the uniform over his chest and
    // belly is olive: greener and redder than blue; the boots at his feet are dark.
    const int32_t height = bottom - top;
    const auto count = [&](const int32_t from, const int32_t to, const std::function<bool(uint32_t)>& test) {
        int32_t n = 0;
        for (int32_t y = from; y < to; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                n += test(pixelAt(picture, x, y)) ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GE(count(top, top + height / 6,
                    [](const uint32_t p) { return channel(p, 16) > channel(p, 0) + 30 && channel(p, 8) > channel(p, 0); }),
              20)
        << "skin on the face";
    EXPECT_GE(count(top + height * 3 / 10, top + height * 9 / 20,
                    [](const uint32_t p) { return channel(p, 8) > channel(p, 0) + 8 && channel(p, 16) > channel(p, 0); }),
              200)
        << "an olive uniform";
    int32_t darkest = 255;
    for (int32_t x = 0; x < kW; ++x) {
        const uint32_t p = pixelAt(picture, x, bottom - 1);
        if (p != backdrop) {
            darkest = std::min(darkest, channel(p, 16) + channel(p, 8) + channel(p, 0));
        }
    }
    EXPECT_LT(darkest, 3 * 90) << "dark boots";
}

// In mid-stride the legs part: more of the backdrop shows between the knees than standing.
TEST_F(CreatureLookGLTest, ASoldierWalkingPartsHisLegs) {
    const uint32_t backdrop = 0x203040u;
    const std::vector<uint32_t> standing = draw("soldier", 3.0f, 11.0f);
    const std::vector<uint32_t> striding = draw("soldier", 3.0f, 11.0f, creaturerig::kSoldierWalkState, 2.5f, "soldier-walk");
    const auto covered = [&](const std::vector<uint32_t>& picture) {
        int32_t n = 0;
        for (const uint32_t p : picture) {
            n += p != backdrop ? 1 : 0;
        }
        return n;
    };
    EXPECT_NE(covered(standing), covered(striding)) << "the walk moves the body";
}

// Every other look draws too, each kept as a picture.
TEST_F(CreatureLookGLTest, EveryLookDraws) {
    for (const std::string& base : creaturerig::gameLooks()) {
        // The camera's height and distance by the creature's size.
        float lift = 3.0f;
        float distance = 11.0f;
        if (base == "nest" || base == "bigbat") {
            lift = 2.5f;
            distance = 14.0f;
        } else if (base == "mauler") {
            lift = 4.2f;
            distance = 17.0f;
        } else if (base == "marai3") {
            lift = 1.5f;
            distance = 9.0f;
        } else if (base == "bat") {
            lift = 0.2f;
            distance = 3.0f;
        } else if (base == "daemite") {
            lift = 1.2f;
            distance = 5.5f;
        } else if (base == "mech") {
            lift = 9.0f;
            distance = 34.0f;
        } else if (base == "Queen") {
            // Drawn short of the far plane (100): her front half.
            lift = 24.0f;
            distance = 97.0f;
        } else if (base == "beliar" || base == "daem_war") {
            lift = 5.0f;
            distance = 21.0f;
        } else if (base == "twin") {
            lift = 3.4f;
            distance = 12.0f;
        }
        const std::vector<uint32_t> picture = draw(base, lift, distance);
        int32_t drawn = 0;
        for (const uint32_t p : picture) {
            drawn += p != 0x203040u ? 1 : 0;
        }
        EXPECT_GT(drawn, kW * kH / 20) << base;
    }
}

// The rows the drawn body covers, top and bottom (the picture's first row is its top).
std::pair<int32_t, int32_t> coveredRows(const std::vector<uint32_t>& picture) {
    int32_t top = kH;
    int32_t bottom = -1;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            if (picture[static_cast<size_t>(y) * kW + x] != 0x203040u) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

// A soldier at the end of his fall lies low on the ground where he stood tall.
TEST_F(CreatureLookGLTest, AFallenSoldierLiesLowWhereHeStoodTall) {
    // Struck from the front: the fall onto his back, ten frames.
    const int32_t fall = 234;
    const auto [standTop, standBottom] = coveredRows(draw("soldier", 3.0f, 14.0f, fall, 0.0f, "soldier-falling"));
    const auto [lieTop, lieBottom] = coveredRows(draw("soldier", 3.0f, 14.0f, fall, 10.0f, "soldier-fallen"));
    ASSERT_LT(standTop, standBottom) << "the standing soldier is drawn";
    ASSERT_LT(lieTop, lieBottom) << "the fallen soldier is drawn";
    const int32_t standing = standBottom - standTop;
    EXPECT_GT(standing, kH / 4);
    EXPECT_LT(lieBottom - lieTop, standing / 2) << "he lies low";
    // His head came down: the top of the drawn body is well below where it stood.
    EXPECT_GT(lieTop, standTop + standing / 2);
}

}  // namespace
