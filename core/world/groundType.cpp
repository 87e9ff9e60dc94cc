// Ground types: their names, sound codes and debug colours.
#include "core/world/groundType.h"

namespace {

struct SGroundTypeInfo {
    const char* name;
    const char* code;
    uint32_t colour;
};

constexpr uint32_t kMagenta = 0xFFFF00FFu;
constexpr uint32_t kGrey = 0xFF808080u;

// Indexed by EGroundType, so the rows must follow the enumerators' order, and a new type needs its
// row at the matching place. Types may share a sound code: type 9, GROUND_MUD, gives "dt" just as
// GROUND_DIRT does, though its name is "MUD".
constexpr SGroundTypeInfo kGroundTypes[kGroundTypeCount] = {
    {"DEFAULT", "df", kMagenta}, {"NONE", "no", kMagenta},      {"CONCRETE", "ct", kGrey},
    {"DIRT", "dt", kGrey},       {"GRASS", "dt", kGrey},        {"METAL", "mt", kGrey},
    {"WATER", "wt", 0xFF0000C8u}, {"WOOD", "wd", kGrey},        {"MARBLE", "mb", kGrey},
    {"MUD", "dt", kGrey},        {"CARPET", "cp", kGrey},       {"BLOOD", "bd", 0xFFFF0000u},
    {"GLASS", "gl", kGrey},      {"GRAVEL", "gr", kGrey},       {"LEAVES", "dt", kMagenta},
    {"BRICK", "df", kMagenta},   {"FLESH", "dt", 0xFFB4988Fu},  {"SNOW", "sn", 0xFFC8C8C8u},
    {"RAIL", "ra", 0xFF646464u},
};

// The getters below run this before they index the table; -1 and 19 (kGroundTypeCount) both fail
// and get the fallback.
bool known(const int32_t type) {
    return type >= 0 && type < kGroundTypeCount;
}

}  // namespace

const char* groundTypeSoundCode(const int32_t type) {
    return known(type) ? kGroundTypes[type].code : "df";
}

const char* groundTypeName(const int32_t type) {
    return known(type) ? kGroundTypes[type].name : "DEFAULT";
}

uint32_t groundTypeDebugColour(const int32_t type) {
    return known(type) ? kGroundTypes[type].colour : kMagenta;
}
