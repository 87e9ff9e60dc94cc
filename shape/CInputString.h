#pragma once
#include <cstdint>

constexpr int32_t kInputStringSize = 300;

// A one-line text field with a selection, a caret and the clipboard keys. Its owner feeds it the
// typed characters and calls handleEditKeys once a frame.
class CInputString {
public:
    // Text (null: empty) for a caller's buffer of size bytes: the field then holds at most
    // size - 1 characters (298 for sizes of 300 or more), so that it always fits back. All of it
    // starts selected.
    void setText(const char* text, int32_t size, int32_t hidden);
    void collapseSelection();
    // At the caret; a full field drops its last character, and at the field's last place nothing
    // is inserted.
    void insertChar(char c, bool advance);
    // The characters from..to - 1.
    void deleteRange(int32_t from, int32_t to);
    void deleteSelection();
    void backspace();
    void copySelection() const;
    // The clipboard text at the caret: tabs as spaces, other characters outside 32..126 (or
    // refused by the character filter) left out.
    void paste();
    // One frame's cursor, delete and clipboard keys.
    void handleEditKeys();
    // The pixel offset of a character index from the text's start.
    int32_t calcX(int32_t index) const;
    // The field with its top-left at (x, y).
    void draw(int32_t x, int32_t y) const;
    // True when the character may be typed or pasted into the field.
    bool accepts(int32_t c) const;

    char text[kInputStringSize] = {};
    int32_t maxLength = 1;
    int32_t length = 0;
    int32_t caret = 0;
    int32_t anchor = 0;
    int32_t hidden = 0;
    // Narrows the printable characters a field takes (typed and pasted alike); null takes them all.
    bool (*charFilter)(int32_t c) = nullptr;
};
