// Toolkit scroll bars.
#include "shape/CEdScrollBar.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "shape/edControls.h"
#include "support/fatal.h"
#include "wincore/CWindow.h"
#include "wincore/winrun.h"

#include <algorithm>

// Runs a scroll bar from layout through mouse handling to drawing, turning an item position into
// thumb pixels and back. The layout must be set before use, since it yields the trough that the
// thumb calculation divides up. On each frame process brings position and thumb into range, and a
// press inside makes the bar the toolkit's active control and stores the grab in the shared drag
// record. While the button is held, processCaptured moves position by dragging or by timed
// repeats, and draw shows the held part sunk.
SEdScrollDrag gEdScrollDrag = {};

// With total and page both 1, computeThumb takes its full-trough path, so a bar without a layout
// does not reach the length check there.
CEdScrollBar::CEdScrollBar()
    : position(0), total(1), page(1), step(1), horizontal(0), left(0), top(0), right(0), bottom(0), troughStart(0),
      troughEnd(0), thumbStart(0), thumbEnd(0) {
}

CEdScrollBar::~CEdScrollBar() {
    releaseEdCapture(this);
}

int32_t CEdScrollBar::getDefaultWidth() {
    return screenWidth / 48;
}

int32_t CEdScrollBar::getDefaultHeight() {
    // Whole-number steps run left to right: at 640 by 480, 13 * 480 / 640 gives 9 and 9 * 4 / 3
    // gives 12. The test avoids dividing by a zero width.
    return screenWidth > 0 ? screenWidth / 48 * screenHeight / screenWidth * 4 / 3 : 0;
}

void CEdScrollBar::setPosition(const int32_t l, const int32_t t, const int32_t r, const int32_t b) {
    left = l;
    top = t;
    // right and bottom are kept one past the inclusive corners, so sizes are plain differences and
    // drawing subtracts 1 again.
    right = r + 1;
    bottom = b + 1;
    const int32_t w = right - left;
    const int32_t h = bottom - top;
    if (w <= h) {
        horizontal = 0;
        // Each end is a square button as thick as the bar, less one pixel. Corners (0, 0) and (15,
        // 99) give w = 16 and a trough from 15 to 85.
        troughStart = top + w - 1;
        troughEnd = bottom - w + 1;
    } else {
        horizontal = 1;
        troughStart = left + h - 1;
        troughEnd = right - h + 1;
    }
    if (w < 4 || h < 4 || troughEnd - troughStart < 4) {
        FATAL_ERROR("CEdScrollBar::setPosition - invalid dimensions.");
    }
}

void CEdScrollBar::computeThumb() {
    // Everything fits, so the thumb fills the trough. Past this test total - page is positive and
    // can be a divisor.
    if (page >= total || total < 1) {
        thumbStart = troughStart;
        thumbEnd = troughEnd;
        return;
    }
    const int32_t len = troughEnd - troughStart;
    if (len < 1) {
        FATAL_ERROR("CEdScrollBar::computeThumb - invalid dimensions");
    }
    const int32_t thickness = horizontal != 0 ? bottom - top : right - left;
    int64_t t = static_cast<int64_t>(page) * len / total;
    // The thumb is at least as long as the bar is thick, so it can still be grabbed in a long
    // list. With total 100, page 10, a trough of 70 and thickness 16, the 7 becomes 16; position
    // 45 then starts it 54 * 45 / 90 = 27 pixels into the trough.
    t = std::min<int64_t>(std::max<int64_t>(t, thickness), len);
    const int64_t start = troughStart + (len - t) * position / (total - page);
    thumbStart = static_cast<int32_t>(std::max<int64_t>(start, troughStart));
    thumbEnd = static_cast<int32_t>(thumbStart + t);
    if (thumbEnd > troughEnd) {
        thumbEnd = troughEnd;
        thumbStart = static_cast<int32_t>(troughEnd - t);
    }
    thumbStart = std::max(thumbStart, troughStart);
}

void CEdScrollBar::draw() {
    // The fields are public and may have changed since the last process call, so the thumb is
    // worked out again before drawing.
    computeThumb();
    CMini3D::setARGB(gEdColors.scrollFrame);
    CMini3D::drawRect(left, top, right - 1, bottom - 1);
    CMini3D::setARGB(gEdColors.scrollTrough);
    CMini3D::fillRect(left + 1, top + 1, right - 2, bottom - 2);
    const int32_t il = left + 1;
    const int32_t it = top + 1;
    const int32_t ir = right - 1;
    const int32_t ib = bottom - 1;
    const bool captured = gEdActiveControl == this;
    const bool thumbSunk = captured && gEdScrollDrag.mode == kEdScrollDragThumb;
    const bool firstSunk = captured && gEdScrollDrag.mode == kEdScrollStepBack;
    const bool secondSunk = captured && gEdScrollDrag.mode == kEdScrollStepForward;
    if (horizontal != 0) {
        drawBevel(thumbStart, it, thumbEnd, ib, thumbSunk);
        drawBevel(il, it, troughStart, ib, firstSunk);
        drawArrow(il, it, troughStart, ib, firstSunk ? 1 : 0, kEdArrowLeft);
        drawBevel(troughEnd, it, ir, ib, secondSunk);
        drawArrow(troughEnd, it, ir, ib, secondSunk ? 1 : 0, kEdArrowRight);
    } else {
        drawBevel(il, thumbStart, ir, thumbEnd, thumbSunk);
        drawBevel(il, it, ir, troughStart, firstSunk);
        drawArrow(il, it, ir, troughStart, firstSunk ? 1 : 0, kEdArrowUp);
        drawBevel(il, troughEnd, ir, ib, secondSunk);
        drawArrow(il, troughEnd, ir, ib, secondSunk ? 1 : 0, kEdArrowDown);
    }
}

void CEdScrollBar::clampPosition() {
    // The lower bound is applied last: when page exceeds total, total - page is negative and the
    // position must still end at 0.
    position = std::max(std::min(position, total - page), 0);
}

void CEdScrollBar::clamp() {
    clampPosition();
    computeThumb();
}

void CEdScrollBar::clampIndex(int32_t* const index) const {
    *index = std::max(std::min(*index, total - 1), 0);
}

void CEdScrollBar::clampIndexToView(int32_t* const index) {
    clampPosition();
    *index = std::max(std::min(*index, position + page - 1), position);
}

void CEdScrollBar::scrollToShow(const int32_t index) {
    // An index below the view becomes its last row: with page 10 and position 0, index 12 gives
    // position 3.
    if (index - page >= position) {
        position = index - page + 1;
    }
    if (index < position) {
        position = index;
    }
    clampPosition();
}

void CEdScrollBar::processWithSelection(int32_t* const selected) {
    clampIndex(selected);
    // The view first follows the selection; after process the selection follows the view, so wheel
    // or thumb scrolling drags it along at the edge.
    scrollToShow(*selected);
    clampPosition();
    process(true);
    clampPosition();
    *selected = std::max(std::min(*selected, position + page - 1), position);
}

void CEdScrollBar::processCaptured() {
    mouseWheel = 0;
    if ((mouseButtons & kMouseButtonLeft) == 0) {
        gEdActiveControl = nullptr;
        return;
    }
    SEdScrollDrag& drag = gEdScrollDrag;
    const bool windowed = windowModeFlag != 0;
    if (drag.mode == kEdScrollDragThumb) {
        const int32_t g = horizontal != 0 ? drag.grabX : drag.grabY;
        const int32_t gt = drag.grabThumbStart;
        const int32_t t = thumbEnd - thumbStart;
        int32_t c = horizontal != 0 ? mouseX : mouseY;
        // Limits the pointer so that the thumb, held at the same spot as when grabbed, stays
        // inside the trough. With the trough at 15, the thumb at 42 and a grab at 50, c cannot go
        // below 23.
        c = std::min(std::max(c, troughStart + g - gt), troughEnd + g - gt - t);
        if (!windowed) {
            // The pointer stays on the thumb's line while it drags.
            setMousePos(horizontal != 0 ? c : drag.grabX, horizontal != 0 ? drag.grabY : c);
        }
        const int32_t n = c - g + gt;
        if (total <= page || total < 1) {
            position = 0;
        } else if (n == gt) {
            // An unmoved thumb gives back the exact starting position, which the division below
            // could round to a neighbouring item.
            position = drag.grabPosition;
        } else if (n <= troughStart) {
            position = 0;
        } else if (n + t >= troughEnd) {
            position = total - page;
        } else {
            // Reverses computeThumb. The two tests above leave free travel greater than zero, so
            // the divisor is positive.
            position = static_cast<int32_t>(static_cast<int64_t>(n - troughStart) * (total - page) /
                                            (troughEnd - troughStart - t));
        }
        clamp();
        return;
    }
    const int64_t now = getTicks();
    // A clock that steps backwards counts as no time passed. However late the frame is, the reload
    // below allows one repeat per call.
    drag.ticksLeft -= std::max<int64_t>(now - drag.lastRepeatTicks, 0);
    drag.lastRepeatTicks = now;
    if (drag.ticksLeft <= 0) {
        drag.ticksLeft = kEdScrollRepeatInterval;
        const int32_t c = horizontal != 0 ? mouseX : mouseY;
        if (drag.mode == kEdScrollStepBack) {
            position -= step;
        } else if (drag.mode == kEdScrollStepForward) {
            position += step;
        } else if (drag.mode == kEdScrollPageBack ? c < thumbStart : c > thumbEnd) {
            position += drag.mode == kEdScrollPageBack ? -page : page;
        } else {
            // The thumb reached the pointer: paging ends and the click is swallowed.
            gEdActiveControl = nullptr;
            mouseButtons &= ~kMouseButtonLeft;
        }
    }
    if (!windowed) {
        setMousePos(drag.grabX, drag.grabY);
    }
    clamp();
}

void CEdScrollBar::process(const bool wheel) {
    const bool wentDown = edLeftButtonWentDown();
    clamp();
    if (gEdActiveControl == this) {
        processCaptured();
        return;
    }
    // Another control holds the mouse, so this bar discards the wheel and ignores presses.
    if (gEdActiveControl != nullptr) {
        mouseWheel = 0;
        return;
    }
    if (wheel) {
        // Each full 120 wheel units move three steps: 240 with a step of 1 lowers position by 6.
        position -= mouseWheel / 120 * step * 3;
        mouseWheel = 0;
        position = std::max(std::min(position, total - page), 0);
    }
    if (!wentDown || !edMouseInside(left, top, right, bottom)) {
        return;
    }
    SEdScrollDrag& drag = gEdScrollDrag;
    gEdActiveControl = this;
    drag.grabX = mouseX;
    drag.grabY = mouseY;
    drag.grabPosition = position;
    // Pointer, position and thumb start are recorded together, because dragging measures from all
    // three and not from the previous frame.
    drag.grabThumbStart = thumbStart;
    const int32_t c = horizontal != 0 ? mouseX : mouseY;
    if (c < troughStart) {
        drag.mode = kEdScrollStepBack;
        position -= step;
    } else if (c >= troughEnd) {
        drag.mode = kEdScrollStepForward;
        position += step;
    } else if (c < thumbStart) {
        drag.mode = kEdScrollPageBack;
        position -= page;
    } else if (c < thumbEnd) {
        drag.mode = kEdScrollDragThumb;
    } else {
        drag.mode = kEdScrollPageForward;
        position += page;
    }
    drag.lastRepeatTicks = getTicks();
    drag.ticksLeft = kEdScrollRepeatDelay;
    // Runs the held state at once, which also clamps the step or page just taken and refreshes the
    // thumb.
    processCaptured();
}
