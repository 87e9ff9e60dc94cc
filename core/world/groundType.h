#pragma once
#include <cstdint>

// The surface a collision part is made of; collision queries report it.
enum EGroundType : int32_t {
    GROUND_DEFAULT = 0,
    GROUND_NONE,
    GROUND_CONCRETE,
    GROUND_DIRT,
    GROUND_GRASS,
    GROUND_METAL,
    GROUND_WATER,
    GROUND_WOOD,
    GROUND_MARBLE,
    GROUND_MUD,
    GROUND_CARPET,
    GROUND_BLOOD,
    GROUND_GLASS,
    GROUND_GRAVEL,
    GROUND_LEAVES,
    GROUND_BRICK,
    GROUND_FLESH,
    GROUND_SNOW,
    GROUND_RAIL,
    kGroundTypeCount
};

// The two-letter code in footstep and impact sound names; "df" for unknown values.
const char* groundTypeSoundCode(int32_t type);
// The enumerator's name without "GROUND_"; "DEFAULT" for unknown values.
const char* groundTypeName(int32_t type);
// 0xAARRGGBB; magenta for unknown values.
uint32_t groundTypeDebugColour(int32_t type);
