#pragma once
#include <cstdint>

namespace plat::video {
class Window;
}
namespace plat::events {
struct Event;
}

// The look of a window, as the creation record gives it.
constexpr uint32_t kWindowStylePopup = 0x80000000;       // no frame, no title bar
constexpr uint32_t kWindowStyleSizeFrame = 0x00040000;   // the player may resize it
constexpr uint32_t kWindowStyleSystemMenu = 0x00080000;
constexpr uint32_t kWindowStyleMinimiseBox = 0x00020000;
constexpr uint32_t kWindowExStyleTopmost = 0x00000008;
constexpr uint32_t kWindowExStyleAppWindow = 0x00040000;  // a window of its own: no back-end window

// What CWindow::create takes, in this order.
struct SWindowCreateRecord {
    uint32_t extendedStyle;
    uint32_t style;
    const char* className;
    const char* title;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    void* parent;
    void* menu;
    void* instance;
    int32_t backEndWindowFlag;
};

// The pixel layout of the window's own bitmap.
constexpr uint32_t kBitmapBitFields = 3;  // pixels described by the three channel masks
struct SBitmapDescription {
    uint32_t headerSize;
    int32_t width;
    int32_t height;  // negative: rows top-down, row 0 at the top
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
};

// The program's window together with the memory the software drawing layers draw into: a frame
// buffer and a 32-bit depth buffer. In window mode the frame buffer is the window's own bitmap,
// shown when the window is painted; in full-screen mode the rendering back end owns the display
// and the frame buffer is a plain block.
class CWindow {
public:
    // Full-screen and window sizes of 640 by 480 until the desktop is known.
    CWindow();
    // Full-screen and window sizes from the desktop, 32 bits per pixel, no buffers.
    CWindow(int32_t desktopWidth, int32_t desktopHeight);

    // Creates the window and returns it; null when the system refuses (the object is still
    // entered in the window table).
    plat::video::Window* create(const SWindowCreateRecord& record);
    // Releases everything and removes the object from the window table.
    void destroy();
    // The one place that changes the frame size: buffers, row tables, back-end mode, placement.
    void setResolution(int32_t width, int32_t height, int32_t bits);
    // Records the full-screen mode without applying it.
    void setFullScreenMode(int32_t width, int32_t height, int32_t bits);
    // Window mode (flag set) or full-screen mode.
    void setWindowMode(int32_t flag);
    // Takes a player's move or size into the window-mode fields.
    void onMoveOrSizeEnd();
    // Channel masks of the bitmap, handed to the 2D layer's pixel format.
    void createPalette();
    // Releases the bitmap, the frame buffer and the depth buffer.
    void freeBuffers();
    // Takes the current mode's size into the screen globals and the back end's window.
    void applyScreenMode();
    // Makes the frame and depth buffers for the current screen size without touching the back end.
    void allocFrameBuffers();
    void buildRowTables();
    void freeBitmap();
    void freeFrameBuffers();
    void setTitle(const char* title);
    // Records the position and sizes in window mode.
    void rememberPlacement();
    // The window table's handling of an event for this window.
    void handleMessage(const plat::events::Event& event);

    plat::video::Window* window = nullptr;
    uint8_t* depthBlock = nullptr;    // as allocated: width x height x 4 + 64 bytes
    uint32_t* depthBuffer = nullptr;  // the block's address + 16, rounded down to 16
    uint8_t* frameBuffer = nullptr;   // first pixel
    uint8_t* bitmap = nullptr;        // the window's own bitmap; the frame buffer in window mode
    SBitmapDescription bitmapDescription = {};
    int32_t fullScreenWidth = 0;
    int32_t fullScreenHeight = 0;
    int32_t fullScreenBitsPerPixel = 32;
    int32_t windowClientWidth = 0;
    int32_t windowClientHeight = 0;
    int32_t windowOuterWidth = 0;
    int32_t windowOuterHeight = 0;
    int32_t windowBitsPerPixel = 32;
    int32_t windowX = 0;
    int32_t windowY = 0;
    int32_t movingFlag = 0;
    int32_t backEndWindowFlag = 0;
    void* backEndWindow = nullptr;
    // The size the frame and depth buffers were made for; the row tables follow it.
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t frameBitsPerPixel = 0;
};

// Makes the window's own bitmap for the screen size and depth; it becomes the frame buffer.
void createBitmap(CWindow& window);
// Shows the window's own bitmap in the window (window mode only).
void videoPaint2(CWindow& window);

constexpr int32_t kMaxWindows = 32;
struct SWindowTable {
    int32_t count;
    CWindow* windows[kMaxWindows];
};
extern SWindowTable gWindowTable;

void clearWindowTable(SWindowTable& table);
void addWindowToTable(SWindowTable& table, CWindow* window);
void removeWindowFromTable(SWindowTable& table, const CWindow* window);
// Gives an event to every window of the table that it belongs to; called first by the window
// procedure for every event.
void dispatchWindowMessage(SWindowTable& table, uint32_t windowId, const plat::events::Event& event);

// The main window: a frameless window covering the desktop, titled "Veltmoor".
plat::video::Window* createMainWindow();
void destroyMainWindow();

// 1 while the picture is the window's own bitmap.
extern int32_t windowModeFlag;
extern CWindow gMainWindow;

// What setResolution can open: each side from 1 to kFrameRowCapacity pixels, 16 or 32 bits per
// pixel.
bool isOpenableFrameSize(int32_t width, int32_t height);
bool isOpenableDepth(int32_t bitsPerPixel);
