// What start-up needs in a test's program folder: settings, archives, palette and fonts.
#include "GameData.h"

#include "TestFolder.h"
#include "TestPaths.h"
#include "tools/hud/hudart.h"

#include <gtest/gtest.h>

std::string writeArchive(const TestFolder& folder, const std::string& relative,
                         const std::vector<SPodWriterMember>& members, const EPodLayout layout) {
    SPodWriterOptions options;
    options.layout = layout;
    return folder.write(relative, buildPodArchive(options, members));
}

std::string messageList(const std::vector<SMessageListEntry>& entries) {
    std::string list;
    EXPECT_TRUE(buildMessageList(SMessageListHeader{}, entries, list)) << "the message list writer refused an entry";
    return list;
}

void writeGameData(const TestFolder& folder, const std::string& gameDir, const std::vector<SMessageListEntry>& messages) {
    const std::string prefix = gameDir.empty() ? "" : gameDir + "/";
    if (!fileExists(folder.file(prefix + "system/kessa.ini"))) {
        folder.write(prefix + "system/kessa.ini", "");
    }
    writeArchive(folder, prefix + "ENGLISH.POD", {{"msglist.txt", messageList(messages)}});
    folder.write(prefix + "pcpod.ini", "0\r\n");
    folder.write(prefix + "art/vga.act", readFile(std::string(VYX_SOURCE_DIR) + "/data/art/vga.act"));
    // The font set as the build made it for the game folder.
    for (const char* const font : {"zdfont", "ZDBIGFont", "fnte_pfd"}) {
        const std::string name(font);
        folder.write(prefix + "data/" + name + ".fnt", readFile(std::string(VYX_GAME_DIR) + "/data/" + name + ".fnt"));
        folder.write(prefix + "art/" + name + ".tif", readFile(std::string(VYX_GAME_DIR) + "/art/" + name + ".tif"));
    }
    // The menus' placeholder pictures and the untextured drawing's white, as the build writes them.
    folder.write(prefix + "art/" + hudart::kWhiteName, hudart::whiteRaw());
    const std::string art = folder.file(prefix + "art");
    for (const hudart::SPicture& picture : hudart::menuPictures()) {
        char message[256] = {};
        EXPECT_TRUE(hudart::writePicture(picture, art.c_str(), message, sizeof message)) << message;
    }
}
