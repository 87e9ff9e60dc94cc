#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The game's texts: the English message table, the credits and the bitmap fonts.

// Every key the game looks up, by where it is shown; the English text of each is the key.
const std::vector<std::string>& englishMessageKeys();

// A message list ("msglist.txt") answering each key with itself; a key listed again is left out.
// False with the reason when a key cannot be carried or the list would not load.
bool makeEnglishMessageList(const std::vector<std::string>& keys, std::string& out, std::string& error);

// The credits roll's file: "/b" headings, "/" alone an empty row.
const std::string& creditsText();

// A game font as its recipe gives it: "<face file> <pixel height> [mono]".
struct SGameFontRecipe {
    std::string faceFile;  // in the DejaVu folder
    int32_t pixelHeight = 0;
    bool mono = false;
};
bool parseGameFontRecipe(const std::string& recipe, SGameFontRecipe& font, std::string& error);
// The font's descriptor and glyph page, made through the font maker.
bool makeGameFont(const SGameFontRecipe& font, std::string& descriptor, std::string& page, std::string& error);
