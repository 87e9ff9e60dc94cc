// Ground types: their codes, names and colours.
#include "core/world/groundType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up the sound code, name and debug colour of each listed ground type and compares them with
// a table of expected answers. Codes may be shared: brick answers "df" like the default.
TEST(GroundTypeTest, CodesNamesAndColours) {
    const struct {
        int32_t type;
        const char* code;
        const char* name;
        uint32_t colour;
    } cases[] = {
        {GROUND_DEFAULT, "df", "DEFAULT", 0xFFFF00FFu}, {GROUND_NONE, "no", "NONE", 0xFFFF00FFu},
        {GROUND_GRASS, "dt", "GRASS", 0xFF808080u},     {GROUND_WATER, "wt", "WATER", 0xFF0000C8u},
        {GROUND_BLOOD, "bd", "BLOOD", 0xFFFF0000u},     {GROUND_BRICK, "df", "BRICK", 0xFFFF00FFu},
        {GROUND_FLESH, "dt", "FLESH", 0xFFB4988Fu},     {GROUND_RAIL, "ra", "RAIL", 0xFF646464u},
        {-1, "df", "DEFAULT", 0xFFFF00FFu},             {19, "df", "DEFAULT", 0xFFFF00FFu},
    };
    // The last two rows, -1 and 19, expect the same three answers as GROUND_DEFAULT, so such
    // numbers must fall back to it.
    for (const auto& c : cases) {
        EXPECT_STREQ(groundTypeSoundCode(c.type), c.code) << c.type;
        EXPECT_STREQ(groundTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(groundTypeDebugColour(c.type), c.colour) << c.type;
    }
    EXPECT_STREQ(groundTypeSoundCode(GROUND_DIRT), groundTypeSoundCode(GROUND_GRASS));
}

}  // namespace
