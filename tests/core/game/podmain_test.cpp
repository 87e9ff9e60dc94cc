// Mounting the game's archives: language, voice, the archive list and their failures.
#include "GameData.h"
#include "TestFolder.h"
#include "core/game/podmain.h"
#include "wincore/winsys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

// Works in a folder of its own, where a test writes the archives it wants found and leaves out
// those it wants missing.
class DefaultArchivesTest : public ::testing::Test {
protected:
    // The language is a global setting that outlives the test, so one fixed value is put back.
    void TearDown() override { setLanguage(1); }

    void archive(const std::string& name) { writeArchive(folder, name, {{"from.txt", name}}); }

    // Gives the file names in slot order without their folders, so comparing the result checks the
    // mounting order as well.
    std::vector<std::string> mounted() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < pods.count; ++i) {
            names.push_back(std::filesystem::path(pods.pods[i]->path).filename().string());
        }
        return names;
    }

    TestFolder folder;
    // Declared after folder because it needs the path, and before pods. Members are destroyed in
    // reverse, so the archives go first, then the working directory is left, then the folder goes.
    ScopedCurrentDir inFolder{folder.path()};
    CBraskPod pods;
};

TEST_F(DefaultArchivesTest, MountsLanguageVoiceThenTheListedArchives) {
    for (const char* name : {"ENGLISH.POD", "PCENGVOX.POD", "GERMAN.POD", "PCGERVOX.POD", "art.pod", "Models.pod", "unused.pod"}) {
        archive(name);
    }
    std::filesystem::create_directory(folder.file("data"));
    // The list below calls this file data\models.pod, so the lookup has to accept the backslash
    // and ignore case. The name reported for the mounted archive is the one on disk.
    std::filesystem::rename(folder.file("Models.pod"), folder.file("data/Models.pod"));
    // The count says 2: the third line is not read.
    folder.write("pcpod.ini", "2\r\nart.pod\r\ndata\\models.pod\r\nunused.pod\r\n");
    setLanguageByCode("de");
    CPod::init(&pods);
    EXPECT_EQ(mounted(), (std::vector<std::string>{"GERMAN.POD", "PCGERVOX.POD", "art.pod", "Models.pod"}));
    CPod::init(&pods);
    EXPECT_EQ(pods.count, 4) << "a set that holds archives is not mounted again";
}

struct LanguageCase {
    const char* code;
    const char* language;
    const char* voice;
};

class LanguageArchivesTest : public DefaultArchivesTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageArchivesTest, ChoosesTheLanguagesArchives) {
    const LanguageCase c = GetParam();
    archive(c.language);
    archive(c.voice);
    folder.write("pcpod.ini", "0\n");
    setLanguageByCode(c.code);
    // With a count of 0 in the list, what gets mounted depends on the language alone.
    pods.mountDefaultPodFiles();
    EXPECT_EQ(mounted(), (std::vector<std::string>{c.language, c.voice}));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageArchivesTest,
                         ::testing::Values(LanguageCase{"EN", "ENGLISH.POD", "PCENGVOX.POD"},
                                           LanguageCase{"FR", "FRENCH.POD", "PCFREVOX.POD"},
                                           LanguageCase{"IT", "ITALIAN.POD", "PCITAVOX.POD"},
                                           LanguageCase{"ES", "SPANISH.POD", "PCSPAVOX.POD"},
                                           LanguageCase{"DE", "GERMAN.POD", "PCGERVOX.POD"},
                                           LanguageCase{"JA", "JAPANES.POD", "PCJAPVOX.POD"}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST_F(DefaultArchivesTest, FallsBackToEnglish) {
    archive("ENGLISH.POD");
    archive("PCENGVOX.POD");
    folder.write("pcpod.ini", "0\n");
    // No German archive exists here, so the English ones stand in for both text and voice.
    setLanguageByCode("DE");
    pods.mountDefaultPodFiles();
    EXPECT_EQ(mounted(), (std::vector<std::string>{"ENGLISH.POD", "PCENGVOX.POD"}));
}

TEST_F(DefaultArchivesTest, RunsWithoutSpeech) {
    archive("ENGLISH.POD");
    folder.write("pcpod.ini", "0\n");
    // A missing voice archive is skipped, whereas a missing English archive or archive list ends
    // the program.
    pods.mountDefaultPodFiles();
    EXPECT_EQ(mounted(), (std::vector<std::string>{"ENGLISH.POD"}));
}

TEST_F(DefaultArchivesTest, StopsWithoutTheEnglishArchive) {
    folder.write("pcpod.ini", "0\n");
    EXPECT_EXIT(pods.mountDefaultPodFiles(), ExitedWithCode(1), "Can't mount ENGLISH.POD.\nFile not found");
    // The call above exited in a child process, so pods is still empty here. A file that is
    // present but cut short gets its own message.
    folder.write("ENGLISH.POD", "POD3 and nothing more");
    EXPECT_EXIT(pods.mountDefaultPodFiles(), ExitedWithCode(1),
                "Can't mount ENGLISH.POD.\nI/O Error accessing file, or file is corrupt");
}

TEST_F(DefaultArchivesTest, StopsWithoutTheArchiveList) {
    archive("ENGLISH.POD");
    // The English archive is present, so mounting gets as far as the list before it fails.
    EXPECT_EXIT(pods.mountDefaultPodFiles(), ExitedWithCode(1), "Can't open pcpod.ini");
}

TEST_F(DefaultArchivesTest, StopsWhenAListedArchiveCannotBeMounted) {
    archive("ENGLISH.POD");
    folder.write("pcpod.ini", "1\nmissing.pod\n");
    EXPECT_EXIT(pods.mountDefaultPodFiles(), ExitedWithCode(1), "Can't mount missing.pod: File not found");
}

}  // namespace
