#include "wincore/CWindow.h"

int32_t windowModeFlag = 0;
CWindow gMainWindow;

uintptr_t CWindow::create(const SWindowCreateRecord& record) {
    (void)record;
    return 1;
}

void CWindow::bringToTop() {
}

void CWindow::hideCursor() {
}

void CWindow::show() {
}
