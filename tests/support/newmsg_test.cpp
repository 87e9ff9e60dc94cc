// The message table: translations, escapes, limits, syntax errors and stored text.
#include "GameData.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "support/msgcipher.h"
#include "support/msglistwriter.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

// Writes message lists into a temporary folder, loads them and reads them back through
// translateMessage and translateFormat. The table, the double-byte flag and the font face name are
// globals, so the fixture frees the table and restores the face after a test. Bad syntax and
// broken limits end the process and are therefore checked in death tests, whose loads do not touch
// the parent's table. The later tests encipher texts with encipherStoredText, then decipher them
// in place with decryptMessage or into a copy with CDecipheredText.
class MessageTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        freeMessages();
        std::memcpy(gOSFontFaceName, savedFace, sizeof(savedFace));
    }

    // The six header lines, then the message lines as given.
    void load(const std::string& messages, const std::string& header = "x\n0\nx\n0\nx\n\"Arial\"\n") {
        folder.write("msglist.txt", header + messages);
        loadMessages("msglist.txt");
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    char savedFace[kFontFaceNameSize] = {};
    // Saves the face while the fixture is being built. It must stand after savedFace: members are
    // initialised in order of declaration, and the {} would otherwise wipe the copy.
    int dummy = (std::memcpy(savedFace, gOSFontFaceName, sizeof(savedFace)), 0);
};

TEST_F(MessageTableTest, AnswersTranslationsAndKeys) {
    folder.write("msglist.txt", messageList({{"Play", "Jouer"}, {"Quit", "Quitter"}, {"play", "jouer (minuscule)"}}));
    loadMessages("msglist.txt");
    EXPECT_STREQ(translateMessage("Play"), "Jouer");
    EXPECT_STREQ(translateMessage("play"), "jouer (minuscule)") << "keys differ by letter case";
    EXPECT_STREQ(translateMessage("Quit"), "Quitter");
    const char* const absent = "Options";
    EXPECT_EQ(translateMessage(absent), absent) << "the same pointer comes back";
    EXPECT_STREQ(gOSFontFaceName, "Arial");
    EXPECT_EQ(gMessagesDoubleByte, 0);
}

TEST_F(MessageTableTest, ReadsEscapesBlanksAndLineEnds) {
    // In the file the key reads It\'s and the first text ends in \t\\, which must load as a tab
    // and one backslash. Leading blanks, CRLF, an empty line and a last line holding one tab are
    // skipped.
    load("  \"It\\'s\",\t \"l\\'un\\nl\\'autre\\t\\\\\"\r\n\r\n\"b\",\"c\"  \r\n\t");
    EXPECT_STREQ(translateMessage("It's"), "l'un\nl'autre\t\\");
    EXPECT_STREQ(translateMessage("b"), "c");
}

TEST_F(MessageTableTest, MissingOrEmptyFileLeavesTheTableEmpty) {
    loadMessages("none.txt");
    EXPECT_STREQ(translateMessage("Play"), "Play");
    folder.write("empty.txt", "");
    // An empty file has no version line either, yet it does not end in the version error that a
    // wrong number gets.
    loadMessages("empty.txt");
    EXPECT_STREQ(translateMessage("Play"), "Play");
}

TEST_F(MessageTableTest, ALaterLoadReplacesTheTable) {
    load("\"a\", \"1\"\n");
    load("\"b\", \"2\"\n");
    // A key without an entry comes back as itself, so "a" here means the first table is gone.
    EXPECT_STREQ(translateMessage("a"), "a");
    EXPECT_STREQ(translateMessage("b"), "2");
}

TEST_F(MessageTableTest, HoldsExactlyTheMessageLimit) {
    std::vector<SMessageListEntry> entries;
    // Fills the table to the last entry. Finding "key 1023" below needs kMaxMessages to be at
    // least 1024.
    for (int i = 0; i < kMaxMessages; ++i) {
        entries.push_back({"key " + std::to_string(i), "text " + std::to_string(i)});
    }
    folder.write("msglist.txt", messageList(entries));
    loadMessages("msglist.txt");
    EXPECT_STREQ(translateMessage("key 0"), "text 0");
    EXPECT_STREQ(translateMessage("key 1023"), "text 1023");
    EXPECT_STREQ(translateMessage("key 512"), "text 512");
    // One entry past the limit stops the program; it is not dropped silently.
    entries.push_back({"one more", "x"});
    folder.write("msglist.txt", messageList(entries));
    EXPECT_EXIT(loadMessages("msglist.txt"), ExitedWithCode(1), "Too many messages in msglist.txt");
}

TEST_F(MessageTableTest, HoldsTextsUpToTheLengthLimit) {
    // The limit counts characters without the terminator: a text of exactly kMaxMessageLength
    // loads, and one more "y" is fatal.
    const std::string longest(kMaxMessageLength, 'x');
    load("\"k\", \"" + longest + "\"\n");
    EXPECT_EQ(std::string(translateMessage("k")), longest);
    EXPECT_EXIT(load("\"k\", \"" + longest + "y\"\n"), ExitedWithCode(1), "Message too long on line 7");
}

// name becomes part of the test's name, so it must be unique and made of letters and digits. error
// is used as a regular expression, which is why one backslash in the message takes four in the
// source.
struct SyntaxCase {
    const char* name;
    const char* messages;
    const char* error;
};

class MessageSyntaxTest : public MessageTableTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(MessageSyntaxTest, StopsWithTheLineNumber) {
    const SyntaxCase c = GetParam();
    EXPECT_EXIT(load(c.messages), ExitedWithCode(1), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MessageSyntaxTest,
    ::testing::Values(
        SyntaxCase{"RawLineEnd", "\"a\", \"b\"\n\"split\nhere\", \"x\"\n", "Error reading message file on line 8"},
        SyntaxCase{"ControlCharacter", "\"a\", \"b\x01\"\n", "Error reading message file on line 7"},
        SyntaxCase{"EndInsideText", "\"a\", \"b", "Error reading message file on line 7"},
        SyntaxCase{"NoQuote", "\"a\", \"b\"\nplain, \"c\"\n", "Error reading message file on line 8"},
        SyntaxCase{"NoComma", "\"a\" \"b\"\n", "Error reading message file on line 7"},
        SyntaxCase{"NoText", "\"a\",\n", "Error reading message file on line 7"},
        SyntaxCase{"BadEscape", "\"a\\q\", \"b\"\n", "Unknown character excape sequence \\\\q in message file on line 7"},
        SyntaxCase{"EscapeAtEnd", "\"a\\", "Error reading message file on line 7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTableTest, OnlyVersionZeroIsKnown) {
    EXPECT_EXIT(load("", "x\n1\nx\n0\nx\n\"Arial\"\n"), ExitedWithCode(1), "Unknown message file version");
    // Text in place of the number is refused too, so it is not read as version 0.
    EXPECT_EXIT(load("", "x\nnot a number\n"), ExitedWithCode(1), "Unknown message file version");
}

TEST_F(MessageTableTest, ADoubleByteLineWithoutANumberLeavesTheFlagOff) {
    // In contrast to the version line, a double-byte line without a number is accepted and loading
    // goes on.
    load("\"a\", \"b\"\n", "x\n0\nx\nno\nx\n\"Verdana\"\n");
    EXPECT_EQ(gMessagesDoubleByte, 0);
    EXPECT_STREQ(gOSFontFaceName, "Verdana") << "the face name is still read from line 6";
    EXPECT_STREQ(translateMessage("a"), "b");
}

TEST_F(MessageTableTest, CutsAnOverlongFaceName) {
    // The rest of the long line has to be read and dropped, or it would be taken for the first
    // message.
    load("\"a\", \"b\"\n", "x\n0\nx\n0\nx\n\"" + std::string(400, 'F') + "\"\n");
    EXPECT_EQ(std::string(gOSFontFaceName), std::string(kFontFaceNameSize - 1, 'F'));
    EXPECT_STREQ(translateMessage("a"), "b") << "the messages still start on line 7";
}

TEST_F(MessageTableTest, DefaultFaceNameIsMsPGothicInJapanese) {
    // This test loads no list, so it sees the starting value only as long as earlier tests have
    // restored the face. The final 0 makes memcmp check the terminator as well.
    const unsigned char expected[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
    EXPECT_EQ(std::memcmp(gOSFontFaceName, expected, sizeof(expected)), 0);
}

TEST_F(MessageTableTest, TakesDoubleByteCharactersWhole) {
    // Trail bytes that look like a quote and a backslash.
    const std::string text = "\x83\x5C\x82\x22";
    SMessageListHeader header;
    header.doubleByte = 1;
    std::string list;
    ASSERT_TRUE(buildMessageList(header, {{"Key", text}}, list));
    folder.write("msglist.txt", list);
    loadMessages("msglist.txt");
    EXPECT_EQ(gMessagesDoubleByte, 1);
    // Read byte by byte, 0x5C would start an escape and 0x22 would end the text early; equality
    // shows that both pairs were kept together.
    EXPECT_EQ(std::string(translateMessage("Key")), text);
    // 0x81 and 0xFC are the outer edges of the Shift-JIS lead bytes; 0xA0 lies in the gap between
    // their two ranges.
    EXPECT_EQ(isDoubleByteLead(0x81), 1);
    EXPECT_EQ(isDoubleByteLead(0xFC), 1);
    EXPECT_EQ(isDoubleByteLead(0xA0), 0) << "half-width katakana stand alone";
    EXPECT_EQ(isDoubleByteLead('A'), 0);
    freeMessages();
    EXPECT_EQ(isDoubleByteLead(0x81), 0) << "only with the flag set";
}

TEST_F(MessageTableTest, WriterRefusesWhatTheListCannotCarry) {
    std::string list;
    EXPECT_FALSE(buildMessageList({}, {{"say \"hi\"", "x"}}, list));
    EXPECT_FALSE(buildMessageList({}, {{"a", "bell\x07"}}, list));
    // After a refusal the list is still empty, so no half-built text is handed out.
    EXPECT_TRUE(list.empty());
}

TEST_F(MessageTableTest, WriterRefusesLeadBytesWithoutASecondByte) {
    SMessageListHeader header;
    header.doubleByte = 1;
    // A lead byte at the end would swallow the closing quote as its second byte when the list is
    // read back; a control character cannot be a second byte. Each text is tried both as a
    // translation and as a key.
    for (const char* const text : {"ends on a lead \x83", "\x83\n", "\x83\t", "\x83\x07"}) {
        std::string list;
        EXPECT_FALSE(buildMessageList(header, {{"Key", text}}, list)) << text;
        EXPECT_FALSE(buildMessageList(header, {{text, "x"}}, list)) << text;
        EXPECT_TRUE(list.empty());
    }
    std::string list;
    EXPECT_TRUE(buildMessageList({}, {{"Key", "ends on \x83"}}, list)) << "without the flag 0x83 is one character";
}

TEST_F(MessageTableTest, TranslatesFormatsOnlyWithTheSameConversions) {
    // The caller's arguments fit the key, so a translation is used only if it takes the same ones
    // in the same order; otherwise the key itself comes back. With "%s de %d" an int would be read
    // as a pointer. Flags, width and precision may differ, as in %5.2f and %-8.3f.
    load("\"Can't open %s\", \"Impossible d\\'ouvrir %s\"\n"
         "\"%d of %s\", \"%s de %d\"\n"
         "\"%5.2f%%\", \"%-8.3f %%\"\n"
         "\"Size %d\", \"Taille %n%d\"\n"
         "\"Plain\", \"%s\"\n"
         "\"%*d\", \"%*d!\"\n");
    EXPECT_STREQ(translateFormat("Can't open %s"), "Impossible d'ouvrir %s");
    EXPECT_STREQ(translateFormat("%d of %s"), "%d of %s") << "the order differs";
    EXPECT_STREQ(translateFormat("%5.2f%%"), "%-8.3f %%");
    EXPECT_STREQ(translateFormat("Size %d"), "Size %d") << "never %n";
    EXPECT_STREQ(translateFormat("Plain"), "Plain") << "a conversion the key does not have";
    // The star takes an int argument of its own, so it has to be present in both.
    EXPECT_STREQ(translateFormat("%*d"), "%*d!");
    EXPECT_STREQ(translateFormat("Absent %s"), "Absent %s");
}

TEST(LanguageCodeTest, NamesEachLanguage) {
    const char* const expected[] = {"??", "EN", "FR", "IT", "ES", "DE", "JA", "??"};
    for (int32_t number = 0; number <= 7; ++number) {
        EXPECT_STREQ(getLanguageCode(number), expected[number]) << number;
    }
    EXPECT_STREQ(getLanguageCode(-1), "??");
}

std::vector<char> stored(const char* text, const uint8_t mask = 0x5A) {
    // The fixed last argument makes equal calls give equal bytes, which the comparison with a
    // freshly enciphered text relies on.
    const std::vector<uint8_t> bytes = encipherStoredText(text, mask, 12345);
    return std::vector<char>(bytes.begin(), bytes.end());
}

class StoredTextTest : public ::testing::Test {
protected:
    TestFolder folder;  // where a fatal error's log goes
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(StoredTextTest, DeciphersInPlaceOnce) {
    std::vector<char> text = stored("IDDQD");
    EXPECT_NE(std::string(text.data() + kStoredTextStart, 5), "IDDQD") << "enciphered";
    // The result points into the caller's buffer, past its leading bytes, and is valid only as
    // long as that buffer.
    const char* const plain = decryptMessage(text.data(), text.size());
    EXPECT_EQ(plain, text.data() + kStoredTextStart);
    EXPECT_STREQ(plain, "IDDQD");
    // The second call must notice that the buffer is already plain, or it would garble the text.
    EXPECT_STREQ(decryptMessage(text.data(), text.size()), "IDDQD") << "a plain text is returned as it is";
    // Masks with only the lowest bit, only the highest bit and all bits set.
    for (const uint8_t mask : {1, 0x80, 0xFF}) {
        std::vector<char> other = stored("another text, longer", mask);
        EXPECT_STREQ(decryptMessage(other.data(), other.size()), "another text, longer");
    }
    std::vector<char> empty = stored("");
    EXPECT_STREQ(decryptMessage(empty.data(), empty.size()), "");
}

TEST_F(StoredTextTest, RefusesDamagedTexts) {
    std::vector<char> badMask = stored("text");
    // Turns the stored mask 0x5A into 0x5B, which must be refused and not used to decipher.
    badMask[0] ^= 1;
    EXPECT_EXIT(decryptMessage(badMask.data(), badMask.size()), ExitedWithCode(1),
                "decryptMessage - invalid initial mask value!");

    std::vector<char> early = stored("text");
    // Make byte 10 decipher to 0: a stored byte equal to the mask there.
    uint8_t mask = static_cast<uint8_t>(early[0]);
    // The mask moves on once per byte from the marker offset, so this steps it to the value that
    // applies at byte 10.
    for (int i = kStoredTextMarkerOffset; i < 10; ++i) {
        mask = nextStoredTextMask(mask);
    }
    early[10] = static_cast<char>(mask);
    EXPECT_EXIT(decryptMessage(early.data(), early.size()), ExitedWithCode(1), "decryptMessage - premature null terminator!");

    std::vector<char> endless = stored("text");
    endless.pop_back();  // no terminator inside the stored bytes
    EXPECT_EXIT(decryptMessage(endless.data(), endless.size()), ExitedWithCode(1), "decryptMessage - error decrypting text!");
}

TEST_F(StoredTextTest, DecipheredCopiesLeaveTheStoredFormAsItIs) {
    const std::vector<char> text = stored("STONESKIN");
    // The second round would fail if the first had changed the source; the vector is const for the
    // same reason.
    for (int32_t use = 0; use < 2; ++use) {
        const CDecipheredText copy(text.data(), text.size());
        EXPECT_STREQ(copy.text(), "STONESKIN") << "use " << use;
        EXPECT_TRUE(copy.equals("STONESKIN"));
        EXPECT_FALSE(copy.equals("STONESKI"));
        EXPECT_FALSE(copy.equals(nullptr));
    }
    EXPECT_EQ(text, stored("STONESKIN")) << "the stored bytes never change";

    std::vector<char> plain = stored("plain already");
    decryptMessage(plain.data(), plain.size());
    EXPECT_STREQ(CDecipheredText(plain.data(), plain.size()).text(), "plain already");

    // Exactly kDecipheredTextSize characters leave no room for the terminator, so the longest text
    // that fits is one shorter.
    const std::vector<char> tooLong = stored(std::string(kDecipheredTextSize, 'x').c_str());
    EXPECT_EXIT(CDecipheredText(tooLong.data(), tooLong.size()), ExitedWithCode(1), "text too long");
}

TEST_F(StoredTextTest, ProgramTextsMatchTheirList) {
    EXPECT_TRUE(isMessageListEnciphered());
    // Read from the source tree, so the test needs that folder when it runs.
    std::ifstream list(std::string(VYX_SOURCE_DIR) + "/tools/storedtexts/storedtexts.txt");
    ASSERT_TRUE(list.good());
    std::vector<std::string> texts;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') {
            // Takes what lies between the first and the last quote, so quotes inside are kept: for
            // A "xyz" they stand at 2 and 6, and 6 - 2 - 1 = 3 characters are taken.
            texts.push_back(line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1));
        }
    }
    // Line i of the list belongs to EStoredText value i, so a new text must go into the same place
    // in both.
    ASSERT_EQ(texts.size(), static_cast<size_t>(kStoredTextCount));
    for (int32_t i = 0; i < kStoredTextCount; ++i) {
        const EStoredText which = static_cast<EStoredText>(i);
        // decryptMessage works in place, so it gets a copy and the program's own text stays
        // enciphered.
        std::vector<char> copy(storedText(which), storedText(which) + storedTextSize(which));
        EXPECT_EQ(decryptMessage(copy.data(), copy.size()), texts[static_cast<size_t>(i)]);
    }
}

}  // namespace
