// The settings file: reading sections and keys, replacing and inserting keys, full devices.
#include "FullDevice.h"
#include "TestFolder.h"
#include "engine/cIni.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

using ::testing::ExitedWithCode;

namespace {

// The tests put a settings file into a temporary folder, call the profile functions on it by a
// relative name and compare the returned value or the exact bytes left on disk. The fixture keeps
// that folder current while a test runs, so relative names resolve inside it. Tests of writing
// also look at gIni.changed, which tells whether the last comparison of old and new value found a
// difference. The later tests make the rewrite fail at different steps, by way of the temporary
// copy that is written next to the file.
class SettingsFileTest : public ::testing::Test {
protected:
    std::string file() const { return readFile(folder.file("system/settings.ini")); }
    void setFile(const std::string& text) const { folder.write("system/settings.ini", text); }

    // Must stay declared before inFolder, whose initialiser takes the path from it. Members are
    // destroyed in reverse, so the current directory is given up before the folder goes.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    // Differs from the path used by setFile in its backslash and its capital S, so tests that use
    // it also need the name to be mapped to the file on disk.
    const char* name = "system\\Settings.ini";
};

TEST_F(SettingsFileTest, ReadsKeysOfASection) {
    // Both sections hold a width, so the section has to count, and the second value holds an
    // equals sign, so a line is split at its first one only.
    setFile("[Graphics]\r\nwidth=640\r\nName=Some Text = with equals\r\n[Sound]\r\nwidth=11\r\n");
    char value[64];
    ASSERT_EQ(getProfileString("graphics", "WIDTH", "0", value, sizeof(value), name), 1);
    EXPECT_STREQ(value, "640");
    ASSERT_EQ(getProfileString("Graphics", "name", "", value, sizeof(value), name), 1);
    EXPECT_STREQ(value, "Some Text = with equals");
    ASSERT_EQ(getProfileString("Sound", "width", "", value, sizeof(value), name), 1);
    EXPECT_STREQ(value, "11");
    EXPECT_EQ(getProfileInt("Graphics", "width", 5, name), 640);
    EXPECT_EQ(getProfileInt("Graphics", "missing", 5, name), 5);
}

TEST_F(SettingsFileTest, ReadsFilesWithOrWithoutCarriageReturns) {
    // The third text ends without any line end, so the last line must count even when the file
    // simply stops.
    for (const char* text : {"[A]\nkey=value\n", "[A]\r\nkey=value\r\n", "[A]\r\nkey=value"}) {
        setFile(text);
        char value[64];
        ASSERT_EQ(getProfileString("A", "key", "", value, sizeof(value), name), 1);
        EXPECT_STREQ(value, "value") << "no carriage return in the value";
    }
}

TEST_F(SettingsFileTest, FindsAKeyOfALaterSection) {
    setFile("[First]\r\na=1\r\n[Second]\r\nonlyHere=2\r\n");
    char value[64];
    // The key is asked of First but stands under Second. The search runs on past the next header,
    // so the section only fixes where it begins.
    getProfileString("First", "onlyHere", "", value, sizeof(value), name);
    EXPECT_STREQ(value, "2");
}

TEST_F(SettingsFileTest, TrimsNothing) {
    setFile(" [A]\r\nkey=1\r\n[B] \r\nkey=2\r\n[C]\r\n key=3\r\nkey =4\r\n");
    char value[64];
    // The buffer serves as default and destination at once, so a search that finds nothing must
    // leave its text whole.
    strcpy(value, "kept");
    getProfileString("A", "key", value, value, sizeof(value), name);
    EXPECT_STREQ(value, "kept") << "a blank before the [ opens no section";
    getProfileString("B", "key", "none", value, sizeof(value), name);
    EXPECT_STREQ(value, "none");
    getProfileString("C", "key", "none", value, sizeof(value), name);
    EXPECT_STREQ(value, "none") << "neither \" key\" nor \"key \" is the key";
}

TEST_F(SettingsFileTest, LinesWithoutEqualsAreNoKeys) {
    // The bare "key" line is passed over and the search goes on to the next line instead of
    // stopping with an empty value.
    setFile("[A]\r\nkey\r\nkey=found\r\n");
    char value[64];
    getProfileString("A", "key", "", value, sizeof(value), name);
    EXPECT_STREQ(value, "found");
}

TEST_F(SettingsFileTest, CutsLongValuesAndZeroFillsTheRest) {
    setFile("[A]\r\nkey=0123456789\r\n");
    char value[8];
    std::memset(value, 'x', sizeof(value));
    // A size of 6 leaves room for five characters and the terminator at index 5, although the
    // buffer has 8 bytes.
    ASSERT_EQ(getProfileString("A", "key", "", value, 6, name), 1);
    EXPECT_STREQ(value, "01234");
    EXPECT_EQ(value[5], '\0');
    EXPECT_EQ(value[6], 'x') << "nothing beyond the size is touched";
    // A default that does not fit is refused.
    EXPECT_EQ(getProfileString("A", "missing", "0123456789", value, 6, name), 0);
    // Five characters and the terminator fill the 6 bytes exactly. Unlike a value from the file, a
    // default is never shortened: ten digits would need 11 bytes and give 0.
    EXPECT_EQ(getProfileString("A", "missing", "01234", value, 6, name), 1);
}

TEST_F(SettingsFileTest, MissingFileHasNoSections) {
    char value[64];
    ASSERT_EQ(getProfileString("A", "key", "fallback", value, sizeof(value), "none.ini"), 1);
    EXPECT_STREQ(value, "fallback");
}

TEST_F(SettingsFileTest, ReplacesAKeyInPlace) {
    setFile("[A]\r\nkey=old\r\nother=1\r\n");
    // The key is found whatever its case, but the line is written anew with the caller's spelling,
    // so "key" becomes "KEY".
    ASSERT_EQ(writeProfileString("A", "KEY", "new", name), 1);
    EXPECT_EQ(file(), "[A]\r\nKEY=new\r\nother=1\r\n");
    EXPECT_EQ(gIni.changed, 1);
}

TEST_F(SettingsFileTest, InsertsANewKeyAfterItsHeader) {
    // The last line ends in a bare newline, to show that only the inserted line gets a carriage
    // return.
    setFile("[A]\r\nfirst=1\r\n[B]\r\nsecond=2\n");
    ASSERT_EQ(writeProfileString("B", "new", "3", name), 1);
    EXPECT_EQ(file(), "[A]\r\nfirst=1\r\n[B]\r\nnew=3\r\nsecond=2\n") << "other lines are copied as read";
}

TEST_F(SettingsFileTest, InsertsANewKeyAfterEveryMatchingHeader) {
    setFile("[Game]\r\na=1\r\n[Other]\r\nb=2\r\n[game]\r\nc=3\r\n");
    // Both [Game] and [game] match GAME, so the new line goes in twice, once directly below each
    // header.
    ASSERT_EQ(writeProfileString("GAME", "new", "4", name), 1);
    EXPECT_EQ(file(), "[Game]\r\nnew=4\r\na=1\r\n[Other]\r\nb=2\r\n[game]\r\nnew=4\r\nc=3\r\n");
}

TEST_F(SettingsFileTest, TheNewFileKeepsThePermissionsOfTheOld) {
    // The rewrite produces a new file, which would otherwise get the mode the umask allows, 0644
    // under the common 022. None of these three modes is that one.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        setFile("[A]\r\nkey=1\r\n");
        ASSERT_EQ(::chmod(folder.file("system/settings.ini").c_str(), mode), 0);
        ASSERT_EQ(writeProfileString("A", "key", "2", name), 1);
        ASSERT_EQ(file(), "[A]\r\nkey=2\r\n");
        struct ::stat st{};
        ASSERT_EQ(::stat(folder.file("system/settings.ini").c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permission bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

TEST_F(SettingsFileTest, AppendsANewSectionAtTheEnd) {
    // Without a final line end, the last line must be finished first, or the header would be glued
    // on as "first=1[New]".
    setFile("[A]\r\nfirst=1");
    ASSERT_EQ(writeProfileString("New", "key", "value", name), 1);
    EXPECT_EQ(file(), "[A]\r\nfirst=1\r\n[New]\r\nkey=value\r\n");
}

TEST_F(SettingsFileTest, CreatesAMissingFile) {
    ASSERT_EQ(writeProfileString("Graphics", "width", "640", "created.ini"), 1);
    EXPECT_EQ(readFile(folder.file("created.ini")), "[Graphics]\r\nwidth=640\r\n");
    EXPECT_FALSE(fileExists(folder.file("created.inx"))) << "no temporary copy left";
}

TEST_F(SettingsFileTest, LeavesAnUnchangedValueAlone) {
    setFile("[A]\r\nkey=abc\r\n");
    // An equal time shows that the file was not rewritten at all, which equal contents alone could
    // not show.
    const auto before = std::filesystem::last_write_time(folder.file("system/settings.ini"));
    ASSERT_EQ(writeProfileString("a", "Key", "abc", name), 1);
    EXPECT_EQ(gIni.changed, 0);
    EXPECT_EQ(std::filesystem::last_write_time(folder.file("system/settings.ini")), before);
    // The result is the number of lines before the key, here 1 for the header. A missing key gives
    // 0 and counts as changed.
    EXPECT_EQ(gIni.compareProfileString("A", "key", "abc", name), 1) << "one line before the key";
    EXPECT_EQ(gIni.changed, 0);
    EXPECT_EQ(gIni.compareProfileString("A", "missing", "abc", name), 0);
    EXPECT_EQ(gIni.changed, 1);
}

TEST_F(SettingsFileTest, WritesAChangeOfLetterCase) {
    setFile("[A]\r\nkey=abc\r\n");
    // Values are compared with regard to case, unlike section and key names.
    ASSERT_EQ(writeProfileString("A", "key", "ABC", name), 1);
    EXPECT_EQ(gIni.changed, 1);
    EXPECT_EQ(file(), "[A]\r\nkey=ABC\r\n");
}

TEST_F(SettingsFileTest, KeepsValuesOnTheirOwnLine) {
    setFile("[A]\r\nkey=1\r\n");
    // Line breaks are dropped from a value, so its three lines join into one and cannot start a
    // section or key of their own.
    ASSERT_EQ(writeProfileString("A", "key", "2\r\n[Evil]\r\ncheat=1", name), 1);
    EXPECT_EQ(file(), "[A]\r\nkey=2[Evil]cheat=1\r\n");
    // A key is refused, not trimmed: a bracket, an equals sign or a line break in it would make
    // the line read back as something else.
    for (const char* badKey : {"a\nb", "[Evil]", "a=b", "cr\r"}) {
        EXPECT_EQ(writeProfileString("A", badKey, "x", name), 0) << badKey;
    }
    EXPECT_EQ(writeProfileString("A\r\n[B", "key", "x", name), 0);
    EXPECT_EQ(file(), "[A]\r\nkey=2[Evil]cheat=1\r\n");
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOriginal) {
    if (const std::string why = fullDeviceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    setFile("[A]\r\nkey=1\r\n");
    // The temporary copy lands on a device that is always full.
    ASSERT_EQ(::symlink(kFullDevice, folder.file("system/settings.inx").c_str()), 0);
    // The copy can be opened but its bytes cannot be stored, so the result of writing has to be
    // known before the original is replaced.
    EXPECT_EQ(writeProfileString("A", "key", "2", name), 0);
    EXPECT_EQ(file(), "[A]\r\nkey=1\r\n");
    // is_symlink looks at the link itself, where a plain existence check would follow it to the
    // device.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.file("system/settings.inx"))) << "the temporary copy is removed";
}

TEST_F(SettingsFileTest, AnUnwritableTemporaryCopyIsFatal) {
    setFile("[A]\r\nkey=1\r\n");
    // A directory of that name keeps the copy from being opened at all. That ends the process,
    // where a failed write only returns 0.
    std::filesystem::create_directory(folder.file("system/settings.inx"));
    EXPECT_EXIT(writeProfileString("A", "key", "2", name), ExitedWithCode(1),
                "cIni::writeProfileString: Unable to open output");
}

TEST_F(SettingsFileTest, NeverOverwritesAFileItCannotRead) {
    // The path exists but is no readable file. It must not be taken for a missing file, which
    // would be created.
    std::filesystem::create_directory(folder.file("folder.ini"));
    EXPECT_EQ(writeProfileString("A", "key", "2", "folder.ini"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("folder.ini")));
}

TEST_F(SettingsFileTest, ATemporaryNameNeverEqualsTheFile) {
    // Here the usual .inx ending would name the file itself, and opening the copy would empty the
    // text still to be read.
    folder.write("odd.inx", "[A]\r\nkey=1\r\n");
    ASSERT_EQ(writeProfileString("A", "key", "2", "odd.inx"), 1);
    EXPECT_EQ(readFile(folder.file("odd.inx")), "[A]\r\nkey=2\r\n");
}

TEST_F(SettingsFileTest, ReadsIntegersWithinTheirRange) {
    setFile("[A]\r\nbig=99999999999\r\nsmall=-99999999999\r\ntext=abc\r\nlead=12abc\r\n");
    EXPECT_EQ(getProfileInt("A", "big", 0, name), INT32_MAX);
    EXPECT_EQ(getProfileInt("A", "small", 0, name), INT32_MIN);
    // Text without digits gives 0, not the default 7, which is kept for a missing key.
    EXPECT_EQ(getProfileInt("A", "text", 7, name), 0);
    EXPECT_EQ(getProfileInt("A", "lead", 0, name), 12);
}

}  // namespace
