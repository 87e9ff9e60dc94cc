// Hero placeholder blocks of every version, written by the writer and read by the game's mission
// loader from a file in "world".
#include "TestFolder.h"
#include "TestMissionActors.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/heroPlaceholder.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

missionwriter::CBlock placeholderBlock(const int32_t version, const missionwriter::SHeroPlaceholderProps& props) {
    missionwriter::SBaseProps base;
    base.x = 12.0f;
    base.y = 1.0f;
    base.z = -4.0f;
    base.heading = 1.25f;
    missionwriter::CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    missionwriter::heroPlaceholderProps(block, version, props);
    return block;
}

class PlaceholderWriterTest : public ::testing::Test {
protected:
    void TearDown() override {
        gMission.freeMemory();
        resetLoadedVersions();
    }
    // Writes a mission of the one placeholder at the class version and loads it as the game does.
    CHeroPlaceholder& load(const int32_t version, const missionwriter::SHeroPlaceholderProps& props) {
        missionwriter::SMission mission;
        mission.rootName = "start";
        mission.sets = {"hall"};
        mission.classes = {{"CBraskActor", kActorVersion}, {"CHeroPlaceholder", version}};
        missionwriter::addActor(mission, "CHeroPlaceholder", "Start", placeholderBlock(version, props));
        folder.write("world/start.msn", missionwriter::missionText(mission));
        gMission.load("start.msn", true);
        CHeroPlaceholder* const placeholder = castActor<CHeroPlaceholder>(gMission.findActor("Start"));
        EXPECT_NE(placeholder, nullptr);
        return *placeholder;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

// What a version carries is read; the lines it lacks keep the defaults.
TEST_F(PlaceholderWriterTest, EachVersionLoadsItsOwnLines) {
    missionwriter::SHeroPlaceholderProps props;
    props.index = 2;
    props.heroName = "Kessa";
    props.heroKind = 1;
    props.heroType = 3;
    for (int32_t version = 1; version <= kHeroPlaceholderVersion; ++version) {
        SCOPED_TRACE(version);
        const CHeroPlaceholder& placeholder = load(version, props);
        EXPECT_EQ(placeholder.index, 2);
        EXPECT_STREQ(placeholder.heroName, version >= 2 ? "Kessa" : "Hero");
        EXPECT_EQ(placeholder.heroKind, version >= 3 ? 1 : 0);
        EXPECT_EQ(placeholder.heroType, version >= 4 ? 3 : 1);
        EXPECT_FLOAT_EQ(placeholder.position.x, 12.0f);
        EXPECT_FLOAT_EQ(placeholder.position.z, -4.0f);
        gMission.freeMemory();
        resetLoadedVersions();
    }
}

// At the current version the game saves back exactly what the writer wrote, and the two-argument
// form writes the current version.
TEST_F(PlaceholderWriterTest, TheCurrentVersionSavesBackAsWritten) {
    missionwriter::SHeroPlaceholderProps props;
    props.index = 1;
    props.heroName = "Second";
    props.heroType = 2;
    missionwriter::CBlock current;
    missionwriter::heroPlaceholderProps(current, props);
    missionwriter::CBlock versioned;
    missionwriter::heroPlaceholderProps(versioned, kHeroPlaceholderVersion, props);
    EXPECT_EQ(current.text(), versioned.text());

    CHeroPlaceholder& placeholder = load(kHeroPlaceholderVersion, props);
    resetLoadedVersions();
    EXPECT_EQ(actorPropertyText(placeholder),
              missionwriter::actorBlock("CHeroPlaceholder", "Start",
                                        placeholderBlock(kHeroPlaceholderVersion, props)));
}

}  // namespace
