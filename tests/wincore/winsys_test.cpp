#include "wincore/winsys.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageTest, ChoosesByCodeIgnoringLetterCase) {
    setLanguage(1);
    setLanguageByCode("fr");
    EXPECT_EQ(getLanguage(), 2);
    setLanguageByCode("Ja");
    EXPECT_EQ(getLanguage(), 6);
    for (const char* unknown : {"XX", "", "??", "FRA", "E"}) {
        setLanguageByCode(unknown);
        EXPECT_EQ(getLanguage(), 6) << unknown;
    }
    setLanguage(1);
}

}  // namespace
