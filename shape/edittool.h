#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The toolkit's interface colours: 32 packed ARGB words.
struct SEdColorScheme {
    uint32_t colors[32];
};

// The editor toolkit.
class CEditorTools {
public:
    // Formats like printf and shows the text in a modal box titled "Warning".
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats like printf and shows the text in the window titled "Status".
    void status(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // A progress window with a message, drawn at 0 %; options is a set of display flags.
    void openPercentageWindow(const char* message, int32_t options);
    // Redraws the progress window for done of total; fatal when no window is open.
    void updatePercentageWindow(double done, double total, const char* text);
    void closePercentageWindow();
    // "0" below one byte, else bytes, KB, MB or GB ("%db", "%.1lfKB", ...).
    void formatByteSize(double value, char* buffer, size_t bufferSize);

private:
    bool mPercentageWindowOpen = false;
    std::string mPercentageMessage;
};

extern CEditorTools* gEditorTools;
extern SEdColorScheme gEdColors;

// A list of text rows.
class CStrList {
public:
    virtual ~CStrList() = default;
    void add(const char* text);
    int32_t count() const { return static_cast<int32_t>(mRows.size()); }
    const char* row(const int32_t index) const { return mRows[static_cast<size_t>(index)].c_str(); }

protected:
    std::vector<std::string> mRows;
};

// A list of rows the player picks from in a modal window.
class CPickList : public CStrList {
public:
    // The chosen row, or -1 for Escape or an empty list.
    int32_t pick(const char* title, int32_t selected, int32_t flags);
};
