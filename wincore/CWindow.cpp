// The main window: modes, frame buffers and messages.
#include "wincore/CWindow.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/palette.h"
#include "engine/texture.h"
#include "platform/events.h"
#include "platform/video.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cstdlib>

// Opens and closes windows, gives each one its frame and depth memory, and routes events to the
// right object. Every size change runs through setResolution: it frees the buffers, writes the
// shared screen globals, allocates again and then informs the back end and the platform window.
// The mode flag decides whether drawing goes into a bitmap that videoPaint2 presents or into a
// plain block. The row tables are shared between windows and hold raw addresses, so they have to
// be rebuilt whenever the buffers or the current window change.
int32_t windowModeFlag = 0;
CWindow gMainWindow;
SWindowTable gWindowTable = {};

namespace {

constexpr const char* kProductName = "Veltmoor";
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
// The aligned depth pointer starts up to 16 bytes into the block, so the block must be larger than
// the pixels alone need.
constexpr size_t kDepthBlockSlack = 64;
constexpr uintptr_t kDepthAlignment = 16;

// Rounds up to whole bytes: 15 and 16 bits both give 2, 32 bits give 4.
size_t bytesPerPixelOf(const int32_t bits) {
    return static_cast<size_t>((bits + 7) / 8);
}

// Bytes of a buffer of width x height units; 0 when the size cannot be represented.
size_t bufferBytes(const size_t width, const size_t height, const size_t unitBytes, const size_t slack = 0) {
    size_t bytes = 0;
    // The chain stops at the first overflow, so a wrapped product never reaches calloc. For
    // example, 640 x 480 x 4 with a slack of 64 gives 1228864.
    if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, unitBytes, &bytes) ||
        __builtin_add_overflow(bytes, slack, &bytes)) {
        return 0;
    }
    return bytes;
}

}  // namespace

CWindow::CWindow() : CWindow(kDefaultWidth, kDefaultHeight) {
}

// Only sizes are set here; the pointers start null through their member initialisers, so
// freeBuffers may run on a new object.
CWindow::CWindow(const int32_t desktopWidth, const int32_t desktopHeight)
    : fullScreenWidth(desktopWidth),
      fullScreenHeight(desktopHeight),
      windowClientWidth(desktopWidth),
      windowClientHeight(desktopHeight),
      windowOuterWidth(desktopWidth),
      windowOuterHeight(desktopHeight) {
}

// Opens the platform window, records its real outer size, and lets setResolution make the buffers.
// When the platform gives no window, the size fields and buffers stay as they are, but the object
// still enters the table.
plat::video::Window* CWindow::create(const SWindowCreateRecord& record) {
    plat::video::WindowOptions options;
    options.title = record.title;
    options.x = record.x;
    options.y = record.y;
    options.width = record.width;
    options.height = record.height;
    options.borderless = (record.style & kWindowStylePopup) != 0;
    options.resizable = (record.style & kWindowStyleSizeFrame) != 0;
    options.topmost = (record.extendedStyle & kWindowExStyleTopmost) != 0;
    window = plat::video::createWindow(options);

    windowX = record.x;
    windowY = record.y;
    // These pointers are overwritten without being freed, so the object must hold no buffers when
    // create is called.
    frameBuffer = nullptr;
    bitmap = nullptr;
    depthBlock = nullptr;
    depthBuffer = nullptr;
    backEndWindowFlag = record.backEndWindowFlag;

    if (window != nullptr) {
        window->setTopmost(false);
        window->setClientSize(record.width, record.height);
        window->setPosition(record.x, record.y);
        window->show();
        // In window mode the requested size also becomes the full-screen size, which a later
        // setWindowMode(0) will use.
        if (windowModeFlag != 0) {
            fullScreenWidth = record.width;
            fullScreenHeight = record.height;
        }
        // Set before setResolution, which compares against these fields: equal sizes mean the
        // window keeps the position from the record instead of being centred.
        windowClientWidth = record.width;
        windowClientHeight = record.height;
        const plat::video::Rect outer = window->outerRect();
        windowOuterWidth = outer.width;
        windowOuterHeight = outer.height;
        // A separate back-end window is made only in window mode, on request, and for windows
        // without the app-window style.
        if (windowModeFlag != 0 && record.backEndWindowFlag != 0 &&
            (record.extendedStyle & kWindowExStyleAppWindow) == 0 && APIDLLcreateWindow != nullptr) {
            backEndWindow =
                APIDLLcreateWindow(record.width, record.height, bitsPerPixel, frameRows, window->rendererHost());
        }
        setResolution(windowClientWidth, windowClientHeight, bitsPerPixel);
    }
    // Runs even without a platform window, which is why dispatchWindowMessage checks each entry
    // for null.
    addWindowToTable(gWindowTable, this);
    return window;
}

// The back-end window was created on the platform window's renderer host, so it goes first and the
// platform window after it.
void CWindow::destroy() {
    freeBuffers();
    if (backEndWindow != nullptr && APIDLLdestroyWindow != nullptr) {
        APIDLLdestroyWindow(backEndWindow);
    }
    backEndWindow = nullptr;
    plat::video::destroyWindow(window);
    window = nullptr;
    removeWindowFromTable(gWindowTable, this);
}

// The order matters: globals first, then the mode decision, then the buffers, since
// allocFrameBuffers reads both the globals and windowModeFlag. The back end and the platform
// window follow once the new row tables exist.
void CWindow::setResolution(int32_t width, int32_t height, const int32_t bits) {
    // A minimised or collapsed window has no frame to draw into.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;

    freeBuffers();
    screenWidth = width;
    screenHeight = height;
    bitsPerPixel = bits;

    // Without a back end that sets video modes the picture can only be the window's own bitmap.
    if (useDirect3D == 0 || APIDLLsetVideoMode2 == nullptr) {
        windowModeFlag = 1;
    }
    allocFrameBuffers();
    if (windowModeFlag != 0 && window != nullptr) {
        window->invalidate();
    }

    if (useDirect3D != 0 && backEndWindowFlag != 0) {
        setRendererVideoMode(width, height, bits, backEndWindow);
        reloadTexturesToCard();
    }

    if (window != nullptr) {
        if (windowModeFlag != 0) {
            if (width != windowClientWidth || height != windowClientHeight) {
                // The borders keep their thickness, so the outer size changes by the same amount
                // as the client size. Going from a 640x480 client in a 656x519 outer frame to
                // 800x600 gives 816x639.
                windowOuterWidth += width - windowClientWidth;
                windowOuterHeight += height - windowClientHeight;
                windowClientWidth = width;
                windowClientHeight = height;
                const plat::video::Rect area = plat::video::usableBounds();
                // Centres the client size in the usable area: 800 wide in an area of 1920 starting
                // at 0 gives x = 560. This happens only when the size changed, so a window the
                // player has resized stays where it is, its fields already being up to date.
                windowX = area.x + (area.width - width) / 2;
                windowY = area.y + (area.height - height) / 2;
            }
            window->setFullscreen(false);
            window->setTopmost(false);
            window->setClientSize(windowClientWidth, windowClientHeight);
            window->setPosition(windowX, windowY);
            window->show();
        } else {
            window->setTopmost(true);
            window->setFullscreen(true);
        }
        updateMouseMode();
    }

    if (hardwareActive != 0) {
        if (APIDLLsetColorTable16 != nullptr) {
            APIDLLsetColorTable16(vgaPalette, paletteTo16);
        }
        updatePaletteLookup();
    }
}

void CWindow::setFullScreenMode(const int32_t width, const int32_t height, const int32_t bits) {
    fullScreenWidth = width;
    fullScreenHeight = height;
    fullScreenBitsPerPixel = bits;
}

// The flag has to change before setResolution, which picks the buffer type and placement by it.
// Each mode has its own remembered size and depth.
void CWindow::setWindowMode(const int32_t flag) {
    if (flag == windowModeFlag) {
        return;
    }
    windowModeFlag = flag;
    if (flag != 0) {
        setResolution(windowClientWidth, windowClientHeight, windowBitsPerPixel);
    } else {
        setResolution(fullScreenWidth, fullScreenHeight, fullScreenBitsPerPixel);
    }
}

void CWindow::onMoveOrSizeEnd() {
    if (windowModeFlag == 0 || window == nullptr) {
        return;
    }
    // rememberPlacement overwrites these fields, so the old values are kept for the comparison and
    // for the minimised case.
    const int32_t previousWidth = windowClientWidth;
    const int32_t previousHeight = windowClientHeight;
    rememberPlacement();
    if (windowClientWidth <= 0 || windowClientHeight <= 0) {
        // Minimised: keep the frame until the window has an area again.
        windowClientWidth = previousWidth;
        windowClientHeight = previousHeight;
        return;
    }
    // A plain move, or an event reporting the size already in use, must not throw the frame away
    // and reallocate it.
    if (windowClientWidth != previousWidth || windowClientHeight != previousHeight) {
        setResolution(windowClientWidth, windowClientHeight, windowBitsPerPixel);
    }
}

// Sets the masks for 5, 6 and 5 bits at 16 bits per pixel, and 8 bits for each channel at 32,
// where the top byte belongs to no channel. Other depths are fatal.
void CWindow::createPalette() {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    if (bitsPerPixel == 16) {
        red = 0xF800;
        green = 0x07E0;
        blue = 0x001F;
    } else if (bitsPerPixel == 32) {
        red = 0xFF0000;
        green = 0x00FF00;
        blue = 0x0000FF;
    } else {
        FATAL_ERROR("Invalid bitsPerPixel in CWindow::createPalette(): bitsPerPixel=%d", bitsPerPixel);
    }
    bitmapDescription.redMask = red;
    bitmapDescription.greenMask = green;
    bitmapDescription.blueMask = blue;
    setPixelFormatMasks(red, green, blue);
}

// In window mode frameBuffer and bitmap are the same block. freeBitmap clears that alias as it
// frees, so freeFrameBuffers does not free it again. Repeated calls do nothing because the
// pointers are null by then.
void CWindow::freeBuffers() {
    freeBitmap();
    freeFrameBuffers();
}

void CWindow::applyScreenMode() {
    if (windowModeFlag != 0) {
        screenWidth = windowClientWidth;
        screenHeight = windowClientHeight;
        bitsPerPixel = windowBitsPerPixel;
    } else {
        screenWidth = fullScreenWidth;
        screenHeight = fullScreenHeight;
        bitsPerPixel = fullScreenBitsPerPixel;
    }
    // Nothing is allocated here. The tables are pointed back at this window's existing buffers,
    // and they must be ready before the back end is handed frameRows.
    buildRowTables();
    if (hardwareActive != 0 && backEndWindow != nullptr && APIDLLselectWindow != nullptr) {
        APIDLLselectWindow(backEndWindow, frameRows);
    }
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
}

void CWindow::allocFrameBuffers() {
    freeBuffers();
    const size_t width = static_cast<size_t>(screenWidth > 0 ? screenWidth : 1);
    const size_t height = static_cast<size_t>(screenHeight > 0 ? screenHeight : 1);
    if (windowModeFlag != 0) {
        // Sets frameBuffer to the new bitmap. It also builds the row tables, but with null depth
        // rows, since the depth block does not exist yet.
        createBitmap(*this);
    } else {
        // A frame taller than the row tables could not be drawn: the same as one that does not fit.
        const bool fits = height <= static_cast<size_t>(frameRowCapacity);
        const size_t frameBytes = fits ? bufferBytes(width, height, bytesPerPixelOf(bitsPerPixel)) : 0;
        frameBuffer = frameBytes != 0 ? static_cast<uint8_t*>(std::calloc(frameBytes, 1)) : nullptr;
        if (frameBuffer == nullptr) {
            FATAL_ERROR("CWindow::setResolution Fatal error - out of frame buffer memory");
        }
    }
    // Depth values take 32 bits whatever the colour depth is.
    const size_t depthBytes = bufferBytes(width, height, sizeof(uint32_t), kDepthBlockSlack);
    depthBlock = depthBytes != 0 ? static_cast<uint8_t*>(std::calloc(depthBytes, 1)) : nullptr;
    if (depthBlock == nullptr) {
        FATAL_ERROR("WDDVMEM: Fatal - out of Z buffer memory");
    }
    // Adding 16 and rounding down moves the pointer 1 to 16 bytes forward: 0x1000 and 0x1008 both
    // become 0x1010. depthBlock keeps the original address, the only one that may be passed to
    // free.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(depthBlock) + 16) & ~(kDepthAlignment - 1);
    depthBuffer = reinterpret_cast<uint32_t*>(aligned);
    frameWidth = static_cast<int32_t>(width);
    frameHeight = static_cast<int32_t>(height);
    frameBitsPerPixel = bitsPerPixel;
    // Needed in both modes, because only now do the depth rows have memory to point at.
    buildRowTables();
}

void CWindow::buildRowTables() {
    // A span covers at most the frame's width; its step reads the entry one past its length.
    reserveRecipTable(frameWidth + 2);
    // Uses the depth the buffer was made with, not the global, which may since have changed. At
    // 640 pixels and 16 bits a row is 1280 bytes, so row 2 starts at byte 2560.
    const size_t frameRowBytes = static_cast<size_t>(frameWidth) * bytesPerPixelOf(frameBitsPerPixel);
    const size_t depthRowWords = static_cast<size_t>(frameWidth);
    // The cap keeps writes inside the tables; entries beyond the frame height keep their previous
    // contents.
    const int32_t rows = std::min(frameHeight, frameRowCapacity);
    for (int32_t y = 0; y < rows; ++y) {
        frameRows[y] = frameBuffer != nullptr ? frameBuffer + static_cast<size_t>(y) * frameRowBytes : nullptr;
        depthRows[y] = depthBuffer != nullptr
                           ? reinterpret_cast<uint8_t*>(depthBuffer + static_cast<size_t>(y) * depthRowWords)
                           : nullptr;
    }
}

void CWindow::freeBitmap() {
    if (bitmap == nullptr) {
        return;
    }
    if (frameBuffer == bitmap) {
        frameBuffer = nullptr;
    }
    std::free(bitmap);
    bitmap = nullptr;
}

void CWindow::freeFrameBuffers() {
    // A plain full-screen block is owned here; the bitmap is released by freeBitmap.
    if (frameBuffer != nullptr && frameBuffer != bitmap) {
        std::free(frameBuffer);
    }
    // If a bitmap still exists, drawing falls back to it; after freeBitmap this stores null.
    frameBuffer = bitmap;
    std::free(depthBlock);
    depthBlock = nullptr;
    depthBuffer = nullptr;
}

void CWindow::setTitle(const char* const title) {
    if (window != nullptr) {
        window->setTitle(title);
    }
}

// Does nothing in full-screen mode, so the window placement survives until the player returns to
// window mode.
void CWindow::rememberPlacement() {
    if (windowModeFlag == 0 || window == nullptr) {
        return;
    }
    const plat::video::Rect outer = window->outerRect();
    windowX = outer.x;
    windowY = outer.y;
    windowOuterWidth = outer.width;
    windowOuterHeight = outer.height;
    const plat::video::Rect client = window->clientRect();
    windowClientWidth = client.width;
    windowClientHeight = client.height;
}

void CWindow::handleMessage(const plat::events::Event& event) {
    switch (event.type) {
    case plat::events::Type::Resized:
        // For this event x and y carry the new size; a zero side means there is no area to draw
        // into. Resizes are also ignored while movingFlag is set.
        if (event.x != 0 && event.y != 0 && movingFlag == 0) {
            onMoveOrSizeEnd();
        }
        break;
    case plat::events::Type::Moved:
        onMoveOrSizeEnd();
        break;
    case plat::events::Type::Key:
    case plat::events::Type::Char:
        // Keys typed into any window of the program reach the keyboard state.
        if (this != &gMainWindow && gMainWindow.window != nullptr) {
            windowProc(gMainWindow.window->id(), event);
        }
        break;
    default:
        break;
    }
}

// Takes its size and depth from the screen globals, so these must be set first. The previous
// bitmap is released, and the new one starts zeroed.
void createBitmap(CWindow& window) {
    window.freeBitmap();
    if (bitsPerPixel != 16 && bitsPerPixel != 32) {
        FATAL_ERROR("Invalid bitsPerPixel in createBitmap(): bitsPerPixel=%d", bitsPerPixel);
    }
    const size_t width = static_cast<size_t>(screenWidth > 0 ? screenWidth : 1);
    const size_t height = static_cast<size_t>(screenHeight > 0 ? screenHeight : 1);
    const size_t imageSize = bufferBytes(width, height, bytesPerPixelOf(bitsPerPixel));

    SBitmapDescription& description = window.bitmapDescription;
    description = SBitmapDescription{};
    // The fields before the three channel masks add up to 40 bytes.
    description.headerSize = 40;
    description.width = static_cast<int32_t>(width);
    description.height = -static_cast<int32_t>(height);
    description.planes = 1;
    description.bitCount = static_cast<uint16_t>(bitsPerPixel);
    description.compression = kBitmapBitFields;
    // Zero marks a size that overflowed or does not fit the 32-bit field; the check below then
    // treats it as a failed allocation.
    description.imageSize = imageSize <= UINT32_MAX ? static_cast<uint32_t>(imageSize) : 0;
    // Must follow the reset of the description above, which would otherwise clear the masks again.
    window.createPalette();

    // A frame taller than the row tables could not be drawn: the same as one that does not fit.
    const bool fits = description.imageSize != 0 && height <= static_cast<size_t>(frameRowCapacity);
    window.bitmap = fits ? static_cast<uint8_t*>(std::calloc(imageSize, 1)) : nullptr;
    if (window.bitmap == nullptr) {
        FATAL_ERROR("Rederu failed to create bitmap.  (%dx%d x %dbpp)", screenWidth, screenHeight, bitsPerPixel);
    }
    window.frameBuffer = window.bitmap;
    window.frameWidth = static_cast<int32_t>(width);
    window.frameHeight = static_cast<int32_t>(height);
    window.frameBitsPerPixel = bitsPerPixel;
    window.buildRowTables();
}

void videoPaint2(CWindow& window) {
    if (windowModeFlag == 0) {
        return;
    }
    if (bitsPerPixel != 16 && bitsPerPixel != 32) {
        FATAL_ERROR("Invalid bitsPerPixel in videoPaint2(): bitsPerPixel=%d", bitsPerPixel);
    }
    if (window.window == nullptr || window.bitmap == nullptr) {
        return;
    }
    const SBitmapDescription& description = window.bitmapDescription;
    // Rows are packed without padding, matching buildRowTables: 640 pixels at 32 bits give 2560
    // bytes. The stored height is negative, so it is negated again for the call.
    const int32_t pitch = description.width * (description.bitCount / 8);
    window.window->presentSoftware(window.bitmap, pitch, description.width, -description.height,
                                   description.bitCount);
}

// Only forgets the entries; the windows themselves are not destroyed.
void clearWindowTable(SWindowTable& table) {
    table.count = 0;
    for (CWindow*& entry : table.windows) {
        entry = nullptr;
    }
}

void addWindowToTable(SWindowTable& table, CWindow* const window) {
    // With 32 slots, a count of 31 still leaves room for one more window.
    if (table.count >= kMaxWindows) {
        FATAL_ERROR("Too many windows max is %d", kMaxWindows);
    }
    table.windows[table.count++] = window;
}

// Removes the first match and leaves the table alone if there is none. Removing entry 0 of three
// moves entries 1 and 2 down and nulls slot 2.
void removeWindowFromTable(SWindowTable& table, const CWindow* const window) {
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.windows[i] != window) {
            continue;
        }
        // Later entries move down so that the table stays in creation order.
        for (int32_t j = i; j + 1 < table.count; ++j) {
            table.windows[j] = table.windows[j + 1];
        }
        table.windows[--table.count] = nullptr;
        return;
    }
}

void dispatchWindowMessage(SWindowTable& table, const uint32_t windowId, const plat::events::Event& event) {
    for (int32_t i = 0; i < table.count; ++i) {
        CWindow* const entry = table.windows[i];
        if (entry->window != nullptr && entry->window->id() == windowId) {
            entry->handleMessage(event);
        }
    }
}

// The row-table limit applies to the width as well as the height.
bool isOpenableFrameSize(const int32_t width, const int32_t height) {
    return width >= 1 && width <= kFrameRowCapacity && height >= 1 && height <= kFrameRowCapacity;
}

bool isOpenableDepth(const int32_t bits) {
    return bits == 16 || bits == 32;
}

plat::video::Window* createMainWindow() {
    if (gMainWindow.window != nullptr) {
        return gMainWindow.window;
    }
    const plat::video::Desktop desktop = plat::video::desktop();
    screenWidth = desktop.width;
    screenHeight = desktop.height;
    // Assigning into the global keeps its address, which the window table stores and handleMessage
    // compares against.
    gMainWindow = CWindow(desktop.width, desktop.height);
    plat::events::init();
    // The values follow the field order of the record. The app-window style means create makes no
    // back-end window, while the final 1 still lets setResolution set the renderer's video mode.
    const SWindowCreateRecord record = {
        kWindowExStyleTopmost | kWindowExStyleAppWindow,
        kWindowStylePopup | kWindowStyleSystemMenu | kWindowStyleMinimiseBox,
        kProductName,
        kProductName,
        0,
        0,
        desktop.width,
        desktop.height,
        nullptr,
        nullptr,
        nullptr,
        1,
    };
    return gMainWindow.create(record);
}

// Leaves gMainWindow.window null, so createMainWindow can open a new one afterwards.
void destroyMainWindow() {
    gMainWindow.destroy();
}
