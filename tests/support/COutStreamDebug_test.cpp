// The debug output stream sends whole lines.
#include "platform/ui.h"
#include "support/COutStreamDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sink is a plain function without a context pointer, so the lines it receives have to be kept
// in a global; SetUp empties it before each test.
std::vector<std::string> gLines;

void collect(const char* text) {
    gLines.emplace_back(text);
}

class DebugStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLines.clear();
        plat::ui::setDebugSink(collect);
    }
    void TearDown() override { plat::ui::setDebugSink(nullptr); }
};

TEST_F(DebugStreamTest, SendsWholeLines) {
    COutStreamDebug out;
    out.printf("GAME: %d actors", 12);
    EXPECT_TRUE(gLines.empty()) << "nothing goes out before the line ends";
    gDebugOutStream.printf(", %s\n", "done");
    ASSERT_EQ(gLines.size(), 1u) << "all debug streams share the line";
    EXPECT_EQ(gLines[0], "GAME: 12 actors, done\n");
}

// The 600 characters split into 256 + 256 + 88. The two full pieces go out without a line feed,
// and the last 88 wait for one. That line feed also empties the line shared by all debug streams,
// so nothing is left over for another test.
TEST_F(DebugStreamTest, AFullLineGoesOutAtTwoHundredFiftySix) {
    COutStreamDebug out;
    const std::string text(600, 'x');
    EXPECT_EQ(out.write(text.data(), static_cast<int32_t>(text.size())), 600);
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0], std::string(256, 'x'));
    out.putChar('\n');
    ASSERT_EQ(gLines.size(), 3u);
    EXPECT_EQ(gLines[2], std::string(88, 'x') + "\n");
    EXPECT_EQ(out.seek(0, 0), 0);
    EXPECT_EQ(out.tell(), -1);
}

}  // namespace
