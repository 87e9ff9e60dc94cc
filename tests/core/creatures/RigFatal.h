#pragma once
#include "tests/common/TestFolder.h"
#include "tools/creatures/creaturerig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// Set-up of a T bound to the rig without the bone and the part ("" for none) stops with the
// message. The model is written into the folder as "<base>.dfm".
template <class T>
void expectSetupStopsWithout(TestFolder& folder, creaturerig::SCreatureRigDesc rig, const std::string& base,
                             const char* const bone, const char* const part, const char* const message) {
    if (bone[0] != '\0') {
        rig.withoutBones.emplace_back(bone);
    }
    if (part[0] != '\0') {
        rig.withoutParts.emplace_back(part);
    }
    for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig)) {
        folder.write(path, bytes);
    }
    const std::string model = base + ".dfm";
    EXPECT_EXIT(
        {
            T creature;
            creature.motion.setModelName(model.c_str());
            creature.setup();
        },
        testing::ExitedWithCode(1), testing::HasSubstr(message))
        << message;
}
