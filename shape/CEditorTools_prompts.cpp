// The text box and the value prompts of the toolkit.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "platform/ui.h"
#include "shape/CEdButton.h"
#include "shape/CInputString.h"
#include "shape/edControls.h"
#include "shape/promptParse.h"
#include "support/CVector.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Tab is matched as a key code through consumeKey, while the three values below are characters
// from readTypedKey.
constexpr int32_t kKeyTab = 15;
constexpr int32_t kCharBackspace = 8;
constexpr int32_t kCharEnter = 13;
constexpr int32_t kCharEscape = 27;
constexpr int32_t kEditSize = 30;
// Fits three %g numbers of up to 12 characters, such as -1.17549e-38, with two commas and the
// terminator: 39 bytes.
constexpr int32_t kTripleEditSize = 40;
constexpr float kDegreesPerRadian = 57.29578f;

// The box's answer while it runs.
constexpr int32_t kUndecided = -1;

// A prompt's text box: asks again after each error box until the input reads or the user cancels.
// Without anyone to answer, input that does not read gives up.
template <typename Read>
int32_t askUntilRead(const char* const title, char* const edit, const int32_t size, const Read& read) {
    // The rejected text stays in edit and the box is opened with flag 1, so the user corrects the
    // last input instead of starting over.
    for (;;) {
        if (gEditorTools->editTextBox(title, edit, size, 1, false) == 0) {
            return 0;
        }
        if (read()) {
            return 1;
        }
        // editTextBox returns at once with the same text in this mode, so another round would fail
        // the same way without end.
        if (edIsNonInteractive()) {
            return 0;
        }
    }
}

}  // namespace

// Runs the box until OK or Cancel and returns 1 or 0. The buffer is written only on 1; a null
// buffer or a size below 1 counts as cancelled.
int32_t CEditorTools::editTextBox(const char* const title, char* const buffer, const int32_t size, const int32_t flags,
                                  const bool hidden) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    CInputString field;
    // Flag 1 starts with the buffer's content, otherwise the field is empty. setText keeps the
    // text below size characters, which is what lets the copies back into buffer include the
    // terminator.
    field.setText((flags & 1) != 0 ? buffer : nullptr, size, hidden ? 1 : 0);
    // With nobody to answer, the start text counts as confirmed. Without flag 1 this empties the
    // buffer and still returns 1. Hidden text is left out of the printed line.
    if (edIsNonInteractive()) {
        debugPrint((std::string(title != nullptr ? title : "") + ": " + (hidden ? "" : field.text) + "\n").c_str());
        std::memcpy(buffer, field.text, static_cast<size_t>(field.length) + 1);
        return 1;
    }
    refreshEdFontMetrics();
    // Keys typed before the box appeared must not end up in the field or confirm it.
    flushKeyboard();
    const int32_t W = screenWidth;
    const int32_t bh = edButtonHeight();
    const int32_t height = bh + 2 * edMarginY() + gEdTextHeight;
    int32_t width = 4 * W / 5;
    if (title != nullptr) {
        width = std::max(width, gEdFont->getStringWidth(title) + 2 * gEdFont->getSpaceWidth());
    }
    openCenteredWindow(width, height, title, 0);

    const int32_t bw = edButtonWidth();
    const int32_t m = W / 128;
    const int32_t top = clipBottom - bh + 1;
    CEdButton ok;
    CEdButton cancel;
    // The pair is centred with a gap taken from m. If the clip edges add up to 639, with m = 5 and
    // bw = 80, OK spans 238 to 317 and Cancel 322 to 401.
    const int32_t okLeft = (clipLeft + clipRight - m) / 2 - bw + 1;
    const int32_t cancelLeft = (clipLeft + clipRight + m) / 2;
    ok.setRect(okLeft, top, okLeft + bw - 1, clipBottom, "OK");
    cancel.setRect(cancelLeft, top, cancelLeft + bw - 1, clipBottom, "Cancel");
    // The mask is shared state. Every way out of the loop below passes the line that restores it,
    // so a return from inside the loop would leave it changed.
    const int32_t savedMask = keyCodeMask;
    keyCodeMask = kKeyCodeMaskExtended;
    int32_t focus = 0;
    int32_t result = kUndecided;
    while (result == kUndecided) {
        if (CMini3D::begin2D() != 0) {
            paintWindow();
            paintWindow(1);
            field.draw(clipLeft, clipTop);
            ok.draw(focus == 0);
            cancel.draw(focus == 1);
        }
        finishEdFrame(false);

        // Tab is handled before the typed characters, so an Enter read in the same pass already
        // applies to the newly focused button.
        if (gKeySource->consumeKey(kKeyTab) != 0) {
            focus = 1 - focus;
        }
        if (quitRequested != 0) {
            result = 0;
            break;
        }
        // Stops reading at the first deciding key; characters still waiting are thrown away by the
        // flush after the loop.
        while (result == kUndecided && hasTypedKey()) {
            const int32_t c = gKeySource->readTypedKey();
            if (c == kCharEscape) {
                result = 0;
            } else if (c == kCharEnter) {
                result = focus == 0 ? 1 : 0;
            } else if (c == kCharBackspace) {
                field.backspace();
            } else if (field.accepts(c)) {
                // Deleting first makes room in a full field and lets typing replace the selection,
                // which at the start is the whole text. Without the collapse, the new character
                // would itself be selected and the next one would replace it.
                field.deleteSelection();
                field.insertChar(static_cast<char>(c), true);
                field.collapseSelection();
            }
        }
        if (result != kUndecided) {
            break;
        }
        field.handleEditKeys();
        if (ok.process()) {
            result = 1;
        }
        // A button that becomes the active control takes the focus too, so a later Enter means
        // that button.
        if (gEdActiveControl == &ok) {
            focus = 0;
        }
        // process runs even after OK was chosen, but Cancel cannot overturn that answer.
        if (cancel.process() && result == kUndecided) {
            result = 0;
        }
        if (gEdActiveControl == &cancel) {
            focus = 1;
        }
        // A quit request overrides even an OK from this pass, so the buffer stays as it was.
        if (quitRequested != 0) {
            result = 0;
        }
    }
    if (result == 1) {
        std::memcpy(buffer, field.text, static_cast<size_t>(field.length) + 1);
    }
    restoreWindowBackground();
    syncCurrentPage();
    popWindow();
    flushKeyboard();
    keyCodeMask = savedMask;
    // Both buttons are locals. Their addresses must not remain as the captured control once this
    // method returns.
    releaseEdCapture(&ok);
    releaseEdCapture(&cancel);
    return result;
}

// Returns 1 after storing a value that reads and lies within min and max, both included. On 0 the
// value is untouched. It is read beforehand only with flag 1; otherwise the box opens empty.
int32_t CEditorTools::inputInt(const char* const title, int32_t* const value, const bool rangeCheck, const int32_t min,
                               const int32_t max, const int32_t flags) {
    char edit[kEditSize] = {};
    if ((flags & 1) != 0) {
        std::snprintf(edit, sizeof(edit), "%d", *value);
    }
    return askUntilRead(title, edit, kEditSize, [&] {
        int32_t read = 0;
        if (!parsePromptInt(edit, &read)) {
            error("Please enter a valid integer.");
            return false;
        }
        if (rangeCheck && (read < min || read > max)) {
            error("Please enter a valid integer between %d and %d.", min, max);
            return false;
        }
        *value = read;
        return true;
    });
}

int32_t CEditorTools::inputFloat(const char* const title, float* const value, const bool rangeCheck, const float min,
                                 const float max, const int32_t flags) {
    char edit[kEditSize] = {};
    if ((flags & 1) != 0) {
        // Six significant digits are shown, and confirming reads them back: 0.123456789 becomes
        // 0.123457 even if nothing was edited.
        std::snprintf(edit, sizeof(edit), "%g", static_cast<double>(*value));
    }
    return askUntilRead(title, edit, kEditSize, [&] {
        float read = 0.0f;
        if (!parsePromptFloat(edit, &read)) {
            error("Please enter a valid number.");
            return false;
        }
        // Stated as "not inside" so that a NaN, for which both comparisons are false, is refused.
        if (rangeCheck && !(read >= min && read <= max)) {
            error("Please enter a valid number between %g and %g.", static_cast<double>(min), static_cast<double>(max));
            return false;
        }
        *value = read;
        return true;
    });
}

int32_t CEditorTools::inputDouble(const char* const title, double* const value, const bool rangeCheck, const double min,
                                  const double max, const int32_t flags) {
    char edit[kEditSize] = {};
    if ((flags & 1) != 0) {
        // Fifteen digits bring a decimal of up to that length back unchanged, and the longest such
        // text still fits in kEditSize.
        std::snprintf(edit, sizeof(edit), "%.15g", *value);
    }
    return askUntilRead(title, edit, kEditSize, [&] {
        double read = 0.0;
        if (!parsePromptDouble(edit, &read)) {
            error("Please enter a valid number.");
            return false;
        }
        if (rangeCheck && !(read >= min && read <= max)) {
            error("Please enter a valid integer between %.15g and %.15g.", min, max);
            return false;
        }
        *value = read;
        return true;
    });
}

int32_t CEditorTools::inputVector(const char* const title, CVector* const value, const int32_t flags) {
    char edit[kTripleEditSize] = {};
    if ((flags & 1) != 0) {
        std::snprintf(edit, sizeof(edit), "%g,%g,%g", static_cast<double>(value->x), static_cast<double>(value->y),
                      static_cast<double>(value->z));
    }
    // The numbers go through a local array, so a triple that fails to read leaves all three
    // components as they were.
    return askUntilRead(title, edit, kTripleEditSize, [&] {
        float read[3] = {};
        if (!parsePromptTriple(edit, read)) {
            error("Please enter a valid vector.");
            return false;
        }
        value->x = read[0];
        value->y = read[1];
        value->z = read[2];
        return true;
    });
}

int32_t CEditorTools::inputAngles(const char* const title, CVector* const value, const int32_t flags) {
    char edit[kTripleEditSize] = {};
    if ((flags & 1) != 0) {
        std::snprintf(edit, sizeof(edit), "%g,%g,%g", static_cast<double>(value->y * kDegreesPerRadian),
                      static_cast<double>(value->x * kDegreesPerRadian),
                      static_cast<double>(value->z * kDegreesPerRadian));
    }
    return askUntilRead(title, edit, kTripleEditSize, [&] {
        float read[3] = {};
        if (!parsePromptTriple(edit, read)) {
            error("Please enter a valid vector.");
            return false;
        }
        value->y = read[0] * kDegreesToRadians;
        value->x = read[1] * kDegreesToRadians;
        value->z = read[2] * kDegreesToRadians;
        return true;
    });
}

// There is no system colour dialog here: the text prompt serves in windowed mode too.
int32_t CEditorTools::inputColor(const char* const title, uint32_t* const value, const int32_t flags) {
    char edit[kTripleEditSize] = {};
    // Also decides about the top byte later: the prompt never shows it, and it is kept only if the
    // current colour was shown.
    const bool showCurrent = (flags & 1) != 0;
    if (showCurrent) {
        std::snprintf(edit, sizeof(edit), "%d,%d,%d", static_cast<int>(*value >> 16 & 255),
                      static_cast<int>(*value >> 8 & 255), static_cast<int>(*value & 255));
    }
    return askUntilRead(title, edit, kTripleEditSize, [&] {
        int32_t read[3] = {};
        if (!parsePromptColor(edit, read)) {
            error("Please enter valie R,G,B triple, with values in range 0..255.");
            return false;
        }
        // Without flag 1 the old value is not read, so the top byte becomes 0. The sum needs each
        // part within 0 to 255, or it would carry into its neighbour: 128,64,32 gives 0x804020.
        const uint32_t alpha = showCurrent ? *value & 0xff000000u : 0u;
        *value = alpha + static_cast<uint32_t>(read[0]) * 65536u + static_cast<uint32_t>(read[1]) * 256u +
                 static_cast<uint32_t>(read[2]);
        return true;
    });
}

// Passes the flags on unchanged, so flag 1 offers the buffer's content as the start text.
int32_t CEditorTools::inputString(const char* const title, char* const buffer, const int32_t size,
                                  const int32_t flags) {
    return editTextBox(title, buffer, size, flags, false);
}

// Works like inputString, but the field shows asterisks and the text is not printed in
// non-interactive mode.
int32_t CEditorTools::inputPassword(const char* const title, char* const buffer, const int32_t size,
                                    const int32_t flags) {
    return editTextBox(title, buffer, size, flags, true);
}
