#pragma once
#include <cstdint>

// The names of the training mission's own pictures and props' models, and the props' sizes that
// the places in the level depend on.
namespace trainingart {

// The level's surfaces, each tiling over itself.
constexpr const char* kFloorTexture = "tr_floor.tif";
constexpr const char* kWallTexture = "tr_wall.tif";
constexpr const char* kCeilingTexture = "tr_ceiling.tif";
constexpr const char* kWoodTexture = "tr_wood.tif";
constexpr const char* kBasinTexture = "tr_basin.tif";
// The sky's five pictures "tr_sky0.tif" .. "tr_sky4.tif", named by the script.
constexpr const char* kSkyBase = "tr_sky";
constexpr int32_t kSkyPictureCount = 5;

// The props' pictures.
constexpr const char* kCrateTexture = "tr_crate.tif";
constexpr const char* kLeverTexture = "tr_lever.tif";
constexpr const char* kDoorTexture = "tr_door.tif";
constexpr const char* kHealthTexture = "tr_health.tif";
constexpr const char* kGunTexture = "tr_gun.tif";

// A wooden crate standing on its origin: kCrateSize on every side, centred on x and z.
constexpr const char* kCrateModel = "tr_crate.smf";
constexpr float kCrateSize = 3.0f;
// A post with a handle on top, thrown about the x axis from leaning toward -z (off, first frame)
// to leaning toward +z (on, last frame); standing on its origin.
constexpr const char* kLeverModel = "tr_lever.smf";
constexpr int32_t kLeverFrames = 5;
// A door leaf hinged on its origin: it runs along +x from 0 to kDoorWidth and up from 0 to
// kDoorHeight, its faces toward -z and +z. Placed at the west edge of its opening, at the floor.
constexpr const char* kDoorModel = "tr_door.smf";
constexpr float kDoorWidth = 8.0f;
constexpr float kDoorHeight = 10.0f;
// A small flask standing on its origin.
constexpr const char* kHealthModel = "tr_health.smf";

// The gun the training lays out for pick-up: the "Mauz 9mm Pistol", whose model is one of the
// gun code's fixed names.
constexpr int32_t kGunType = 1;
constexpr const char* kGunModel = "MAUSER.SMF";
// The pistol's origin is its grip, where a hand holds it; the grip reaches this far below it, so
// a gun laid out upright stands this high above the floor.
constexpr float kGunRestHeight = 0.44f;

}  // namespace trainingart
