#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CBitFont;
class CImageInfoCache;
class CStrList;
class CVector;
struct STextureRef;

// The toolkit's interface colours, packed ARGB, in this order.
struct SEdColorScheme {
    uint32_t windowBackground;
    uint32_t windowLight;
    uint32_t windowShadow;
    uint32_t titleText;
    uint32_t titleBackground;
    uint32_t messageText;
    uint32_t warningText;
    uint32_t errorText;
    uint32_t editSelection;
    uint32_t editText;
    uint32_t editCaret;
    uint32_t statusText;
    uint32_t progressText;
    uint32_t promptText;
    uint32_t promptValue;
    uint32_t progressBarBackground;
    uint32_t spareColor;
    uint32_t progressBarFrame;
    uint32_t progressBarShadow;
    uint32_t axisLabel;
    uint32_t listText;
    uint32_t listDisabledText;
    uint32_t listSelection;
    uint32_t listAccepted;
    uint32_t listSeparator;
    uint32_t scrollTrough;
    uint32_t scrollFrame;
    uint32_t buttonFace;
    uint32_t buttonText;
    uint32_t scrollArrow;
    uint32_t bevelLight;
    uint32_t bevelShadow;
};
static_assert(sizeof(SEdColorScheme) == 32 * sizeof(uint32_t));

constexpr int32_t kMaxEdWindows = 5;
// The buffer size the file dialogs' forms without a size assume.
constexpr int32_t kEdPathSize = 260;
constexpr int32_t kEdTitleSize = 400;
constexpr int32_t kEdTitleLines = 20;
constexpr int32_t kEdTitleLineSize = 200;
// Formatted texts of boxes, status and prints are cut to this size.
constexpr size_t kEdFormatSize = 1024;
// openWindow flags: the screen under the window is not saved.
constexpr int32_t kEdNoBackground = 1;

// One window of the stack.
struct SEdWindow {
    int32_t rect[4];           // left, top, right, bottom; right and bottom exclusive; frame and title included
    int32_t savedClipRect[4];  // the client rectangle before the window opened
    float savedViewport[4];
    char title[kEdTitleSize];  // wrapped lines joined by line feeds
    uint8_t* background;       // the screen when the window opened, or null
    int32_t progressFlags;
    int32_t backgroundRect[4];  // x, y, width, height
    // The clock runs past 32 bits within the hour: tick values are 64-bit.
    int64_t progressStartTicks;
    int32_t progressLastPercent;
    int64_t progressLastDrawTicks;
    // The frame depth the background was taken at; a frame of another depth gets nothing back.
    int32_t backgroundBits;
};

// Progress window options.
constexpr int32_t kEdProgressStatusLine = 2;
constexpr int32_t kEdProgressBytes = 4;
constexpr int32_t kEdProgressEscCancels = 8;
// Without a status text the same percentage is drawn again only after this many ticks (4 s).
constexpr int64_t kEdProgressRedrawTicks = 0x480000;

// Mouse pointer shapes.
constexpr int32_t kEdPointerCross = 0;
constexpr int32_t kEdPointerTextBeam = 1;
constexpr int32_t kEdPointerDiagonal = 2;

// The editor toolkit: modal windows and boxes drawn in 2D over the last presented frame. There is
// one object; its state is the module's.
class CEditorTools {
public:
    // Nothing to do: the module's state is constant-initialised (no windows, the default colours),
    // so calls from other modules' static initialisers find it ready whatever the order.
    constexpr CEditorTools() = default;
    // Program exit: frees the saved backgrounds and the clipboard copy. It does not touch the 3D
    // layer, which a fatal error may already have stopped.
    ~CEditorTools();
    CEditorTools(const CEditorTools&) = delete;
    CEditorTools& operator=(const CEditorTools&) = delete;

    // The window stack. Content rectangle right and bottom exclusive; flags kEdNoBackground.
    void openWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title, int32_t flags);
    void openCenteredWindow(int32_t width, int32_t height, const char* title, int32_t flags);
    void openTextWindow(const char* title);
    void paintWindow();
    // The separator above that many rows of buttons at the window's bottom.
    void paintWindow(int32_t buttonRows);
    void popWindow();
    void syncPreviousPage();
    void syncCurrentPage();
    int32_t getWindowCount() const;
    // The top window; null when none is open.
    const SEdWindow* getTopWindow() const;

    // A "Status" window with the text for one presented frame.
    void status(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The top window repainted with the text at its client area's top-left, presented once.
    void printInWindow(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void drawMousePointer();
    // Type 0 cross, 1 text beam, 2 diagonal cross; sizes of 0 or less take the defaults.
    void setMousePointerType(int32_t type, int32_t height, int32_t width);
    int32_t getMousePointerType() const;
    int32_t getMousePointerWidth() const;
    int32_t getMousePointerHeight() const;
    uint32_t getMousePointerColor() const;

    // Never null: the system clipboard's text, or the toolkit's copy when that is unavailable.
    const char* getClipboardText();
    // Null counts as empty; the length + 1, or 0 when the copy cannot be kept.
    int32_t setClipboardText(const char* text);

    void resetColors();
    void doNothing();

    // Message and question boxes.
    void message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void showMessageBox(const char* title, const char* text, uint32_t color);
    // The chosen caption's index, or -1; the '^' marks are taken out of the captions.
    int32_t choose(const char* question, CStrList* captions, bool vertical);
    // 1 for Yes, 0 otherwise.
    int32_t askYesNo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t confirm(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 1 Yes, 2 Yes to All, 0 No, -1 Cancel.
    int32_t askYesAllNoCancel(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // A box with one text field, OK and Cancel: 1 when OK was chosen (the text, at most size - 1
    // characters, is then in the buffer), else 0. flags bit 0: start with the buffer's text.
    int32_t editTextBox(const char* title, char* buffer, int32_t size, int32_t flags, bool hidden);
    // Value prompts: 1 when a value was accepted and stored, 0 when cancelled. flags bit 0 shows
    // the current value. Input that does not read is answered with an error box and asked again.
    int32_t inputInt(const char* title, int32_t* value, bool rangeCheck, int32_t min, int32_t max, int32_t flags);
    int32_t inputFloat(const char* title, float* value, bool rangeCheck, float min, float max, int32_t flags);
    int32_t inputDouble(const char* title, double* value, bool rangeCheck, double min, double max, int32_t flags);
    int32_t inputVector(const char* title, CVector* value, int32_t flags);
    // Radians kept, degrees shown in the order second, first, third.
    int32_t inputAngles(const char* title, CVector* value, int32_t flags);
    // 0xAARRGGBB; the alpha stays with flags bit 0, else it becomes 0.
    int32_t inputColor(const char* title, uint32_t* value, int32_t flags);
    int32_t inputString(const char* title, char* buffer, int32_t size, int32_t flags);
    int32_t inputPassword(const char* title, char* buffer, int32_t size, int32_t flags);

    // File dialogs. flags bit 0: the buffer holds a start value. The forms without a size take a
    // buffer of kEdPathSize bytes. A name or path that would not fit the buffer is refused with an
    // error box rather than cut.
    // 1 when a file of folder\pattern was chosen: its full name, as on disk, in the buffer.
    int32_t chooseFile(const char* title, const char* folder, const char* pattern, char* name, int32_t size,
                       int32_t flags);
    int32_t chooseFile(const char* title, const char* folder, const char* pattern, char* name, int32_t flags);
    // A folder browser over the disk (null pattern: "*.*"); 1 with the chosen file's absolute path
    // in the buffer. The process's current folder is never changed.
    int32_t browseForFile(const char* title, const char* pattern, char* path, int32_t size, int32_t flags);
    int32_t browseForFile(const char* title, const char* pattern, char* path, int32_t flags);
    // 1 when folder\name may be saved: absent, writable, or its read-only bit cleared on request.
    int32_t checkWritable(const char* folder, const char* name);
    // 1 when a file name was entered (with the default extension when it has none).
    int32_t promptSaveName(const char* title, const char* folder, const char* extension, char* name, int32_t size,
                           int32_t flags);
    int32_t promptSaveName(const char* title, const char* folder, const char* extension, char* name, int32_t flags);
    // The image picker over the images of "art": 1 when one was chosen. flags bit 0: the name (or
    // the reference's name) is the start selection. The filter (null: every image) decides which
    // images are offered; a null pattern is "*.tif;*.raw;*.tga" for images, "*.tif;*.raw" for
    // textures. A chosen name that does not fit is refused with an error box rather than cut.
    int32_t pickImage(const char* title, char* name, int32_t size, int32_t flags, int32_t (*filter)(CImageInfoCache*),
                      const char* pattern);
    int32_t pickTexture(const char* title, STextureRef* texture, int32_t flags, int32_t (*filter)(CImageInfoCache*),
                        const char* pattern);
    // Plays the sound through the sound engine's hooks until it ends, a key is pressed, the
    // program quits or a minute has passed; nothing while sound is muted.
    void previewSound(const char* name);
    // Debug shapes drawn with the 3D layer's current transform, colour and alpha, untextured.
    // Three labelled lines from the current origin along x, y and z.
    void drawAxes(float length);
    // The same at a position, turned by Euler angles in radians.
    void drawAxesAt(float length, const CVector& position, const CVector& angles);
    // A solid box between two corners.
    void drawBox(const CVector& a, const CVector& b);
    // Three short strokes at each corner of the box.
    void drawBoxCorners(const CVector& a, const CVector& b);
    // A solid box whose corners take high or low per channel by their x, y and z sides.
    void drawColorBox(const CVector& a, const CVector& b, int32_t high, int32_t low);
    // An X of 2s + 1 pixels across on the screen.
    void drawScreenMarker(int32_t x, int32_t y, int32_t halfSize);
    // The same X at a world point's projection; nothing when the point is not in view.
    void drawPointMarker(const CVector& point, int32_t halfSize);
    // Segments below 2 come from the projected size; 8 to 32 are used.
    void drawSphere(float radius, int32_t segments);
    // Segments below 3 become 24, above 64 become 64.
    void drawEllipse(const CVector& axisA, const CVector& axisB, int32_t segments);
    void drawDisc(float radius, const CVector& normal, int32_t segments);

    // The progress window: options kEdProgressStatusLine, kEdProgressBytes, kEdProgressEscCancels.
    void openPercentageWindow(const char* message, int32_t options);
    // Works on the top window, fatal when none is open. False when the user pressed Esc (with
    // kEdProgressEscCancels) or the program is quitting.
    bool updatePercentageWindow(double done, double total, const char* text);
    void closePercentageWindow();
    // "0" below one byte, else bytes, KB, MB or GB ("%db", "%.1lfKB", ...).
    void formatByteSize(double value, char* buffer, size_t bufferSize);
};

extern CEditorTools* gEditorTools;
extern SEdColorScheme gEdColors;
// The font of all toolkit text; the application sets it.
extern CBitFont* gEdFont;
// The widest glyph's width and the height of 'j' with its offset, refreshed by refreshEdFontMetrics.
extern int32_t gEdCellWidth;
extern int32_t gEdTextHeight;

// The lines of the progress window below its bar; empty when not shown.
struct SEdProgressTexts {
    char bytes[128];     // "%s of %s" or "%s of %s, %s/s"
    char remaining[96];  // "%d:%02d elapsed, approximately %d:%02d remaining"
};
// done and total as the update was given them, percent as drawn, elapsed in seconds.
void formatProgressTexts(double done, double total, int32_t percent, float elapsed, int32_t flags,
                         SEdProgressTexts* texts);
// The percentage drawn for done of total: 0 for a total of 0 or less or not a number, done held to
// 0..total.
int32_t progressPercent(double done, double total);
// One line from a to the point a fifth of the way to b.
void drawEdgeStub(const CVector& a, const CVector& b, uint32_t color);
// The box's 12 triangles over its corners 0 to 7 (bit 0 x, bit 1 y, bit 2 z from the second corner).
extern const uint16_t kEdBoxTriangles[36];
// The sphere's vertices and triangles per draw call at most.
constexpr int32_t kEdSphereBatch = 1024;
// The top window for the toolkit's own routines to change; null when none is open.
SEdWindow* edTopWindow();
// Fatal when gEdFont is null; else refreshes the cell width and text height.
void refreshEdFontMetrics();
// Screen units: margins W/128 and H/96, button height and width.
int32_t edMarginX();
int32_t edMarginY();
int32_t edButtonHeight();
int32_t edButtonWidth();
// Copies the top window's saved background back to the frame (inside a frame lock).
void paintWindowBackground();
// The same outside a frame lock: the lock is taken for the copy.
void restoreWindowBackground();
void drawDottedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t run);
// Takes the keypad code and its extended code; true for the grey key, or the keypad one with Num
// Lock off.
bool takeNavigationKey(int32_t code);

// The end of one modal frame: pointer, end of 2D, optionally the whole screen as dirty, the queued
// text, present.
void finishEdFrame(bool wholeScreenDirty);
// A text cut to fit kEdFormatSize bytes, with "..." when it was cut.
void formatEdText(char* buffer, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// The clock the toolkit's double clicks and progress times read; getTicks unless a test sets it.
using EdClock = int64_t (*)();
extern EdClock gEdClock;
// True when boxes cannot be answered: they print their text and take their default.
bool edIsNonInteractive();
