// The progress window of the toolkit.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kKeyEsc = 1;
// Turns a difference of gEdClock ticks into seconds: 2359296 ticks give 2.0.
constexpr double kTicksPerSecondF = 1179648.0;
// Longer estimates than this show as this (about 68 years).
constexpr double kMostSeconds = 2147483647.0 / 2.0;

// Progress windows opened while nobody can see them: their progress is printed.
int32_t gPrintedProgressDepth = 0;
// Percent of the last printed update. Opening sets it to -1, and nested printed windows share this
// one value.
int32_t gPrintedLastPercent = -1;

// done / total as drawn: 0 for a total of 0 or less (or not a number), done held to 0..total.
float progressFraction(double done, const double total) {
    // Written as a negated comparison because each comparison with a NaN is false, so a NaN total
    // lands here as well. The test of done below works the same way.
    if (!(total > 0.0)) {
        return 0.0f;
    }
    if (!(done > 0.0)) {
        done = 0.0;
    }
    done = std::min(done, total);
    const float fraction = static_cast<float>(done / total);
    // If both values are infinite, the division yields NaN, which must not reach the integer
    // conversions of the callers.
    return std::isfinite(fraction) ? fraction : 0.0f;
}

// Drops the fraction, so callers add 0.5 to round. The cap comes before the cast because
// converting a double beyond the int32_t range is undefined; NaN and negative times give 0.
int32_t wholeSeconds(const double seconds) {
    if (!(seconds > 0.0)) {
        return 0;
    }
    return static_cast<int32_t>(std::min(seconds, kMostSeconds));
}

// Centres between the current clip edges and draws in the true colour set last, so setTrueColor
// has to come first.
void drawCentered(const int32_t y, const char* const text) {
    gEdFont->printCenteredBetween(clipLeft, clipRight, y, kFontTrueColour, kFontNoShadow, text);
}

}  // namespace

// Rounds to the nearest percent, so 100 can appear before the work is finished: 999 of 1000 gives
// 99.9 + 0.5, cut to 100.
int32_t progressPercent(const double done, const double total) {
    return static_cast<int32_t>(progressFraction(done, total) * 100.0f + 0.5f);
}

// An empty string in texts tells the caller to leave that line out, so both are emptied before any
// condition is tested.
void formatProgressTexts(const double done, const double total, const int32_t percent, const float elapsed,
                         const int32_t flags, SEdProgressTexts* const texts) {
    texts->bytes[0] = '\0';
    texts->remaining[0] = '\0';
    if ((flags & kEdProgressBytes) != 0) {
        char doneText[32];
        char totalText[32];
        gEditorTools->formatByteSize(done, doneText, sizeof(doneText));
        gEditorTools->formatByteSize(total, totalText, sizeof(totalText));
        // During the first second no rate is shown, which also keeps an elapsed time of 0 out of
        // the division below.
        if (elapsed <= 1.0f) {
            std::snprintf(texts->bytes, sizeof(texts->bytes), "%s of %s", doneText, totalText);
        } else {
            char rateText[32];
            gEditorTools->formatByteSize(done / elapsed, rateText, sizeof(rateText));
            std::snprintf(texts->bytes, sizeof(texts->bytes), "%s of %s, %s/s", doneText, totalText, rateText);
        }
    }
    // The estimate assumes a steady rate. With 25 of 100 done after 10 seconds, 75 * 10 / 25 + 0.5
    // is cut to 30, giving "0:10 elapsed, approximately 0:30 remaining". Finished work rounds to 0
    // and gets no text.
    if (percent > 0 && elapsed > 5.0f && done > 0.0) {
        const double clampedDone = std::min(done, total);
        const int32_t remaining = wholeSeconds((total - clampedDone) * elapsed / clampedDone + 0.5);
        if (remaining > 0) {
            const int32_t s = wholeSeconds(elapsed + 0.5);
            std::snprintf(texts->remaining, sizeof(texts->remaining),
                          "%d:%02d elapsed, approximately %d:%02d remaining", s / 60, s % 60, remaining / 60,
                          remaining % 60);
        }
    }
}

// Either starts a printed progress or opens a window whose record holds the options, start time
// and last drawn state. updatePercentageWindow finds that record again through edTopWindow, so the
// progress window must be on top at each update.
void CEditorTools::openPercentageWindow(const char* const message, const int32_t options) {
    if (edIsNonInteractive()) {
        ++gPrintedProgressDepth;
        gPrintedLastPercent = -1;
        debugPrint((std::string(message != nullptr ? message : "") + ": 0%\n").c_str());
        return;
    }
    refreshEdFontMetrics();
    int32_t width = screenWidth / 2;
    if (message != nullptr) {
        const int32_t messageWidth = gEdFont->getStringWidth(message);
        width = std::max(width, messageWidth);
        width = std::max(width, messageWidth + 2 * gEdFont->getSpaceWidth());
    }
    // Six text rows hold the percent, the bar and the lines below it; each of the three options
    // adds a row, so all of them together ask for nine.
    int32_t height = 6 * gEdTextHeight;
    for (const int32_t bit : {kEdProgressBytes, kEdProgressStatusLine, kEdProgressEscCancels}) {
        height += (options & bit) != 0 ? gEdTextHeight : 0;
    }
    openCenteredWindow(width, height, message, 0);
    SEdWindow* const window = edTopWindow();
    window->progressFlags = options;
    window->progressStartTicks = gEdClock();
    // No real percent equals -1, so the first update below cannot be skipped as unchanged.
    window->progressLastPercent = -1;
    window->progressLastDrawTicks = window->progressStartTicks;
    updatePercentageWindow(0.0, 1.0, nullptr);
    // An Esc press from before the window opened is dropped here, so that it does not cancel the
    // work at the caller's first update.
    if ((options & kEdProgressEscCancels) != 0) {
        gKeySource->consumeKey(kKeyEsc);
    }
}

// Returns false when the caller should stop, after a quit request or an accepted Esc. The window
// stays open then, and the caller still has to close it.
bool CEditorTools::updatePercentageWindow(const double done, const double total, const char* const text) {
    const float fraction = progressFraction(done, total);
    const int32_t percent = progressPercent(done, total);
    if (edIsNonInteractive() && getWindowCount() == 0) {
        if (gPrintedProgressDepth == 0) {
            FATAL_ERROR("CEditorTools::updatePercentageWindow - no window open!");
        }
        // Prints only when the tens digit changes, as from 19 to 20. The starting -1 divides to 0,
        // so 0 to 9 percent print nothing after the opening line.
        if (percent / 10 != gPrintedLastPercent / 10) {
            char line[64];
            std::snprintf(line, sizeof(line), "%d%% complete\n", percent);
            debugPrint(line);
        }
        gPrintedLastPercent = percent;
        return quitRequested == 0;
    }
    SEdWindow* const window = edTopWindow();
    if (window == nullptr) {
        FATAL_ERROR("CEditorTools::updatePercentageWindow - no window open!");
    }
    bool result = quitRequested == 0;
    const int32_t flags = window->progressFlags;
    // Esc is consumed only if the window allows cancelling. This comes before the redraw test, so
    // a skipped redraw still reports the cancel.
    if ((flags & kEdProgressEscCancels) != 0 && gKeySource->consumeKey(kKeyEsc) != 0) {
        result = false;
    }
    const int64_t now = gEdClock();
    // Keeps frequent calls cheap. Passing a text forces a redraw each time, even if the text is
    // the same as before.
    if (text == nullptr && percent == window->progressLastPercent &&
        now - window->progressLastDrawTicks < kEdProgressRedrawTicks) {
        return result;
    }

    refreshEdFontMetrics();
    if (CMini3D::begin2D() != 0) {
        const int32_t h = gEdTextHeight;
        paintWindow();
        CMini3D::setAlpha(1.0f);
        CBitFont::setTrueColor(gEdColors.progressText & 0x00ffffff);
        const int32_t L = clipLeft;
        const int32_t T = clipTop;
        const int32_t R = clipRight;
        gEdFont->printfCenteredBetween(L, R, T, kFontTrueColour, kFontNoShadow, "%d%% complete", percent);

        int32_t y0 = T + 2 * h;
        // The row is reserved even without a text, so the bar does not jump between updates.
        if ((flags & kEdProgressStatusLine) != 0) {
            if (text != nullptr) {
                drawCentered(T + h, text);
            }
            y0 += h;
        }
        const int32_t y1 = y0 + 2 * h;
        CMini3D::setARGB(gEdColors.progressBarFrame);
        CMini3D::drawRect(L, y0, R, y1);
        CMini3D::setARGB(gEdColors.progressBarBackground);
        CMini3D::fillRect(L + 1, y0 + 1, R - 1, y1 - 1);
        // The shadow lines run over the frame's top and left edges and so must be drawn after it.
        CMini3D::setARGB(gEdColors.progressBarShadow);
        CMini3D::hLine(L, y0, R - 1);
        CMini3D::vLine(L, y0, y1 - 1);

        // With L = 100 and R = 301, half done fills 100 pixels and e is 201. Fully done gives e =
        // 301, which is pulled back to 299 to stay inside the frame.
        const int32_t filled = static_cast<int32_t>(static_cast<float>(R - L - 1) * fraction + 0.5f);
        int32_t e = L + 1 + filled;
        if (e > L + 1) {
            if (e >= R - 1) {
                e = R - 2;
            }
            // Blends from red to blue: 50 percent gives f = 127 and the colour 0xff80007f.
            const uint32_t f = static_cast<uint32_t>(static_cast<float>(percent) * 0.01f * 255.0f);
            CMini3D::setARGB(0xff000000u + (255u - f) * 65536u + f);
            CMini3D::fillRect(L + 1, y0 + 1, e, y1 - 1);
        }

        const float elapsed = static_cast<float>(static_cast<double>(now - window->progressStartTicks) / kTicksPerSecondF);
        // The lower lines are placed upwards from the bottom; the Esc hint, if present, takes the
        // lowest row and pushes the others up.
        int32_t y = clipBottom;
        if ((flags & kEdProgressEscCancels) != 0) {
            y -= h;
            drawCentered(y, "Press ESC to cancel.");
        }
        SEdProgressTexts texts;
        formatProgressTexts(done, total, percent, elapsed, flags, &texts);
        if (texts.bytes[0] != '\0') {
            drawCentered(y - 2 * h, texts.bytes);
        }
        if (texts.remaining[0] != '\0') {
            drawCentered(y - h, texts.remaining);
        }
        CMini3D::end2D();
    }
    setDirtyRect(0, 0, screenWidth, screenHeight);
    CBitFont::flushAll();
    CMini3D::present();
    // Only drawn updates get here, so the redraw interval counts from the last drawing and not
    // from the last call.
    window->progressLastPercent = percent;
    window->progressLastDrawTicks = now;
    return result;
}

// Ends the innermost printed progress, or puts back what the window covered before popWindow
// removes its record.
void CEditorTools::closePercentageWindow() {
    if (edIsNonInteractive() && getWindowCount() == 0 && gPrintedProgressDepth > 0) {
        --gPrintedProgressDepth;
        debugPrint("done\n");
        return;
    }
    restoreWindowBackground();
    syncCurrentPage();
    popWindow();
}
