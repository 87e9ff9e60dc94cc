// The settings view: typed values, missing keys, switching files and sections.
#include "TestFolder.h"
#include "engine/CIniFile.h"
#include "engine/cIni.h"

#include <gtest/gtest.h>

#include <string>

using ::testing::ExitedWithCode;

namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Declared after folder so that the current directory is restored before the folder is
    // destroyed.
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(SettingsViewTest, TypedValuesRoundTrip) {
    CIniFile ini("view.ini", "Numbers");
    ini.setInt("int", -42);
    ini.setFloat("float", 0.25f);
    ini.setDouble("double", 1.0 / 3.0);
    ini.setString("text", "hello there");
    // Each new key goes directly below the section line, so the file lists them in reverse order
    // of writing. The double is written with six significant digits.
    EXPECT_EQ(readFile(folder.file("view.ini")),
              "[Numbers]\r\ntext=hello there\r\ndouble=0.333333\r\nfloat=0.25\r\nint=-42\r\n");

    int32_t i = 0;
    float f = 0;
    double d = 0;
    char text[32] = "";
    // Key lookup ignores case: the file holds the key in lower case.
    ini.getInt("INT", &i);
    ini.getFloat("float", &f);
    ini.getDouble("double", &d);
    ini.getString("text", text, sizeof(text));
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 0.25f);
    // The value went through text, so it comes back as 0.333333 and not as 1.0 / 3.0; 0.25
    // survives exactly.
    EXPECT_DOUBLE_EQ(d, 0.333333);
    EXPECT_STREQ(text, "hello there");
}

// The getters write only when they find a usable value, so callers can preload the variable with
// its default.
TEST_F(SettingsViewTest, MissingKeysLeaveVariablesAlone) {
    folder.write("view.ini", "[Numbers]\r\nempty=\r\nword=abc\r\n");
    CIniFile ini("view.ini", "Numbers");
    int32_t i = 17;
    float f = 2.5f;
    double d = 0.125;
    char text[16] = "default";
    ini.getInt("missing", &i);
    ini.getFloat("missing", &f);
    ini.getDouble("missing", &d);
    ini.getString("missing", text, sizeof(text));
    EXPECT_EQ(i, 17);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(d, 0.125);
    EXPECT_STREQ(text, "default");
    // A value that holds no number leaves the variable too.
    ini.getInt("empty", &i);
    ini.getFloat("word", &f);
    EXPECT_EQ(i, 17);
    EXPECT_EQ(f, 2.5f);
}

TEST_F(SettingsViewTest, SwitchesFilesAndSections) {
    CIniFile ini;
    ini.setFileName("a.ini");
    ini.setSection("One");
    ini.setInt("key", 1);
    ini.setSection("Two");
    ini.setInt("key", 2);
    // Changing the file keeps the current section, which is why key 3 lands under Two in b.ini.
    ini.setFileName("b.ini");
    ini.setInt("key", 3);
    // The view is still alive here, so each set must have reached the disk by itself.
    EXPECT_EQ(readFile(folder.file("a.ini")), "[One]\r\nkey=1\r\n[Two]\r\nkey=2\r\n");
    EXPECT_EQ(readFile(folder.file("b.ini")), "[Two]\r\nkey=3\r\n");
    // A null section reads back as an empty string, never as null.
    ini.setSection(nullptr);
    EXPECT_STREQ(ini.section(), "");
}

TEST_F(SettingsViewTest, NeedsAFileAndASection) {
    char text[8] = "";
    // Each object lacks just one of the two names, so the message shows which check ended the
    // process. The exits happen in a child process, and the test itself goes on.
    CIniFile noFile(nullptr, "Section");
    CIniFile noSection("file.ini", nullptr);
    EXPECT_EXIT(noFile.getString("key", text, sizeof(text)), ExitedWithCode(1), "CIniFile::getString - filename not set!");
    EXPECT_EXIT(noSection.getString("key", text, sizeof(text)), ExitedWithCode(1), "CIniFile::getString - section not set!");
    EXPECT_EXIT(noFile.setString("key", "x"), ExitedWithCode(1), "CIniFile::setString - filename not set!");
    EXPECT_EXIT(noSection.setString("key", "x"), ExitedWithCode(1), "CIniFile::setString - section not set!");
}

}  // namespace
