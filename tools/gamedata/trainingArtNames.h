#pragma once
#include <cstdint>

// The names of the training mission's own pictures and props' models.
namespace trainingart {

constexpr const char* kFloorTexture = "tr_floor.tif";
constexpr const char* kWallTexture = "tr_wall.tif";
constexpr const char* kCeilingTexture = "tr_ceiling.tif";
constexpr const char* kWoodTexture = "tr_wood.tif";
constexpr const char* kBasinTexture = "tr_basin.tif";
// The sky's five pictures "tr_sky0.tif" .. "tr_sky4.tif", named by the script.
constexpr const char* kSkyBase = "tr_sky";

constexpr const char* kCrateModel = "tr_crate.smf";
constexpr const char* kLeverModel = "tr_lever.smf";
constexpr const char* kDoorModel = "tr_door.smf";
constexpr const char* kHealthModel = "tr_health.smf";

// The gun the training lays out for pick-up (its model is one of the code's fixed names).
constexpr int32_t kGunType = 2;

}  // namespace trainingart
