#pragma once
#include <cstdint>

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

// The program's window together with the memory the software drawing layers draw into.
class CWindow {
public:
    // Creates the window; its handle, or 0 when the system refuses.
    uintptr_t create(const SWindowCreateRecord& record);
    // Start-up presentation: to the top, cursor hidden, shown.
    void bringToTop();
    void hideCursor();
    void show();
};

// 1 while the picture is the window's own bitmap.
extern int32_t windowModeFlag;
extern CWindow gMainWindow;
