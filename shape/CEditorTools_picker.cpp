// The toolkit's image picker: a grid of thumbnails of the images in "art", filled in one image at a
// time between frames; and the sound preview.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "platform/clock.h"
#include "shape/CEdScrollBar.h"
#include "shape/CPickerItem.h"
#include "shape/CStrList.h"
#include "shape/edControls.h"
#include "shape/edSoundHooks.h"
#include "shape/fileLists.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These are key numbers for consumeKey() and takeNavigationKey(), not the character codes that
// typed text arrives in.
constexpr int32_t kKeyEsc = 1;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyHome = 71;
constexpr int32_t kKeyPageUp = 73;
constexpr int32_t kKeyLeft = 75;
constexpr int32_t kKeyRight = 77;
constexpr int32_t kKeyEnd = 79;
constexpr int32_t kKeyPageDown = 81;

// One header read every 0.1 s and one texture load every 0.15 s, besides the selected item's.
constexpr int64_t kCheckTicks = 117964;
constexpr int64_t kLoadTicks = 176947;
// By the same clock this is 0.3 s, twice the wait between two texture loads.
constexpr int64_t kDoubleClickTicks = 353894;
constexpr int32_t kMostCachedTextures = 100;
// The outline's colours, each for 65536 ticks.
constexpr uint32_t kOutlineColors[4] = {0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFFFF00FF};

// Both lists are defaults for callers that pass no pattern. The one for textures leaves out
// "*.tga".
const char* const kImagePatterns = "*.tif;*.raw;*.tga";
const char* const kTexturePatterns = "*.tif;*.raw";

using ItemList = std::vector<std::unique_ptr<CPickerItem>>;

// The full names of the images in "art" for every element of the ';' list, each name once.
void listImageNames(CStrList& names, const char* const patterns) {
    // The end of the text counts as a separator, so the last element is listed too. Only ';'
    // separates here; a comma stays part of the pattern, unlike in the file browser. Blank
    // elements are skipped.
    std::string element;
    for (const char* p = patterns;; ++p) {
        if (*p == ';' || *p == '\0') {
            const size_t first = element.find_first_not_of(' ');
            if (first != std::string::npos) {
                listFileNames(names, "art", element.substr(first, element.find_last_not_of(' ') - first + 1).c_str());
            }
            element.clear();
            if (*p == '\0') {
                return;
            }
        } else {
            element += *p;
        }
    }
}

// Ignores case and gives the first match, or -1 for a null, empty or unlisted name. Callers have
// to deal with the -1 before using the result as an index.
int32_t findName(const CStrList& names, const char* const name) {
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    for (int32_t i = 0; i < names.count; ++i) {
        if (compareNoCase(names.get(i), name) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t countCachedTextures() {
    int32_t n = 0;
    STextureRef iterator{};
    // The walk through the cache ends when the iterator comes back with an empty name.
    for (findFirstCachedTexture(&iterator); iterator.name[0] != '\0'; findNextCachedTexture(&iterator)) {
        ++n;
    }
    return n;
}

// The tile grid inside the client rectangle.
struct SPickerGrid {
    // The sizes start at 1 and not 0 because other methods divide by them.
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
    int32_t columns = 1;
    int32_t lines = 1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t bottom = 0;  // the grid's bottom edge, where the scroll bar begins
    int32_t page = 1;

    void layout(const int32_t textHeight) {
        // Example: a screen 960 wide, a client area from 40 to 919 across and 40 to 679 down, and
        // text 16 high. The bottom is 659 and the room 615; tiles are 160 by 180, which gives 5
        // columns, 3 lines and a page of 15. The grid starts at left 80, with 40 pixels free on
        // either side, and at top 77.
        const int32_t W = screenWidth;
        const int32_t width = clipRight - clipLeft + 1;
        bottom = clipBottom - W / 48;
        const int32_t room = bottom - clipTop - 4;
        tileWidth = std::max(W / 6, 1);
        tileHeight = textHeight + tileWidth + 4;
        // A screen much wider than high (or a tiny window) would fit no whole tile: the tiles
        // shrink until one line and one column fit.
        if (room / tileHeight < 1) {
            tileWidth = std::max(room - textHeight - 4, 1);
            tileHeight = textHeight + tileWidth + 4;
        }
        // This second shrinking makes the tile lower as well as narrower, so the line that fitted
        // before still fits.
        if (width / tileWidth < 1) {
            tileWidth = std::max(width, 1);
            tileHeight = textHeight + tileWidth + 4;
        }
        columns = std::max(width / tileWidth, 1);
        lines = std::max(room / tileHeight, 1);
        left = (clipLeft + clipRight - tileWidth * columns + 1) / 2;
        top = (bottom + clipTop - tileHeight * lines - 4) / 2;
        page = lines * columns;
    }
};

// Holds one modal picking session. An item goes from unknown to accepted when its check succeeds
// and to ready when its texture is loaded; a failure at either step marks it failed. The tiles run
// down a column before going on to the next. An object serves for one run(), because open()
// empties the name list and close() the items. Copying is barred, since the scroll bar's address
// can be held as the mouse capture.
class CImagePicker {
public:
    CImagePicker(const char* title, const char* startName, const char* patterns);
    ~CImagePicker();
    CImagePicker(const CImagePicker&) = delete;
    CImagePicker& operator=(const CImagePicker&) = delete;

    // The chosen item's name, or empty when cancelled.
    std::string run();

private:
    void open();
    void close();
    void followSelection();
    void drawFrame(const CPickerItem* toCheck, const CPickerItem* toLoad, int64_t now);
    void drawTile(CPickerItem& item, int32_t k, const CPickerItem* toCheck, const CPickerItem* toLoad);
    CPickerItem* firstShownWithStatus(int32_t status) const;
    // -1 going on, 0 cancelled, 1 chosen.
    int32_t takeInput(int64_t now, bool& moved);
    void relieveTextureCache();

    const char* mTitle;
    CStrList mNames;
    ItemList mItems;
    SPickerGrid mGrid;
    CEdScrollBar mScrollBar;
    int32_t mCount = 0;
    int32_t mSelection = 0;
    // The range shown includes both ends. With 0 and -1 it is empty, so the loops over it do
    // nothing when there are no images.
    int32_t mFirst = 0;
    int32_t mLast = -1;
    int64_t mLastCheck = 0;
    int64_t mLastLoad = 0;
    int64_t mLastClick = 0;
    // Tells whether a first click has happened. Without it, a click soon after the clock's zero
    // would count as the second half of a double click, since the last click time starts at 0.
    bool mClicked = false;
};

CImagePicker::CImagePicker(const char* const title, const char* const startName, const char* const patterns)
    : mTitle(title) {
    listImageNames(mNames, patterns);
    mCount = mNames.count;
    // A start name that is not listed gives -1, which becomes the first image.
    mSelection = std::max(findName(mNames, startName), 0);
}

CImagePicker::~CImagePicker() {
    // A capture still pointing at the scroll bar would outlive it. close() releases it too; this
    // covers leaving run() before close() is reached.
    releaseEdCapture(&mScrollBar);
}

void CImagePicker::open() {
    refreshEdFontMetrics();
    // Multiplying first keeps the rounding loss small: a screen 1024 wide gives 938, while
    // dividing first would give 935.
    int32_t width = screenWidth * 11 / 12;
    const int32_t height = screenHeight * 11 / 12;
    if (mTitle != nullptr) {
        width = std::max(width, gEdFont->getStringWidth(mTitle) + 2 * gEdFont->getSpaceWidth());
    }
    // The window has to be open before the grid is laid out, because the layout measures the
    // client rectangle.
    gEditorTools->openCenteredWindow(width, height, mTitle, 0);

    mItems.reserve(static_cast<size_t>(mCount));
    for (int32_t i = 0; i < mCount; ++i) {
        CPickerItem* const item = newImagePickerItem();
        if (item == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        mItems.emplace_back(item);
        std::snprintf(item->name, sizeof(item->name), "%s", mNames.get(i));
        std::snprintf(item->path, sizeof(item->path), "art\\%s", mNames.get(i));
        // The status is set before updateFromCache() is called, so that the default does not
        // overwrite what that call may find. Name and path are filled in by then too.
        item->status = kPickerItemUnknown;
        item->updateFromCache();
    }
    // The items now hold their own copies of the names, in the same order, so an index means the
    // same image as before.
    mNames.clear();

    mGrid.layout(gEdTextHeight);
    mScrollBar.setPosition(clipLeft, mGrid.bottom, clipRight + 1, clipBottom);
    mScrollBar.position = 0;
    // The scroll bar counts columns, not images. The division rounds up, so a partly filled last
    // column can be reached: 20 images in 3 lines make (20 + 2) / 3 = 7 columns.
    mScrollBar.total = (mCount + mGrid.lines - 1) / mGrid.lines;
    mScrollBar.page = mGrid.columns;
    const int64_t now = gEdClock();
    // Starting both timers now holds back the first background check and load by one interval. The
    // selected item does not wait for them.
    mLastCheck = now;
    mLastLoad = now;
}

void CImagePicker::close() {
    restoreWindowBackground();
    gEditorTools->syncCurrentPage();
    gEditorTools->popWindow();
    mItems.clear();
    // Keys left over from the picker are dropped so that they do not act on whatever the caller
    // shows next.
    flushKeyboard();
    releaseEdCapture(&mScrollBar);
}

void CImagePicker::followSelection() {
    // Scrolls just far enough to show the selection's column. With 3 lines, 5 columns and position
    // 0, item 16 lies in column 5, so the position becomes 1. Going back to item 2 in column 0
    // then sets it to 0.
    const int32_t column = mSelection / mGrid.lines;
    if (column - mGrid.columns >= mScrollBar.position) {
        mScrollBar.position = column - mGrid.columns + 1;
    }
    if (column < mScrollBar.position) {
        mScrollBar.position = column;
    }
}

// Takes the lowest index, so the visible tiles are served down the first column and then to the
// right. Null means that no visible item has the status.
CPickerItem* CImagePicker::firstShownWithStatus(const int32_t status) const {
    for (int32_t i = mFirst; i <= mLast; ++i) {
        if (mItems[static_cast<size_t>(i)]->status == status) {
            return mItems[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

void CImagePicker::drawTile(CPickerItem& item, const int32_t k, const CPickerItem* const toCheck,
                            const CPickerItem* const toLoad) {
    const int32_t F = gEdTextHeight;
    const int32_t x = (k / mGrid.lines) * mGrid.tileWidth + mGrid.left;
    const int32_t y = (k % mGrid.lines) * mGrid.tileHeight + mGrid.top;
    const int32_t x1 = x + mGrid.tileWidth - 1;
    const int32_t y1 = y + mGrid.tileHeight - F - 5;
    const char* text = nullptr;
    // These two marks come before the status because the frame is drawn ahead of the work: the
    // item's status still tells of the step before. Of the rest, a negative status shows as "X"
    // and one still waiting as dots.
    if (&item == toCheck) {
        text = "Checking...";
    } else if (&item == toLoad) {
        text = "Loading...";
    } else if (item.status == kPickerItemReady) {
        item.draw(x, y, x1, y1);
    } else {
        text = item.status < 0 ? "X" : "...";
    }
    // Alpha and colour are set after the thumbnail is drawn, so the texts do not depend on what
    // its drawing left behind.
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(gEdColors.promptText & 0x00ffffff);
    if (text != nullptr) {
        gEdFont->printCentered((x + x1) / 2, (y + y1 - F) / 2, kFontTrueColour, kFontNoShadow, text);
    }
    gEdFont->printCentered((x + x1) / 2, y1 + 2, kFontTrueColour, kFontNoShadow, item.name);
    // Texts and thumbnails keep their drawing order.
    gEdFont->flush();
}

void CImagePicker::drawFrame(const CPickerItem* const toCheck, const CPickerItem* const toLoad, const int64_t now) {
    CMini3D::beginScene();
    // The window's saved background goes back through the frame lock; the rest is drawn by the 3D
    // layer either way.
    if (CMini3D::begin2D() != 0) {
        gEditorTools->paintWindow();
        CMini3D::end2D();
    }
    for (int32_t i = mFirst; i <= mLast; ++i) {
        drawTile(*mItems[static_cast<size_t>(i)], i - mFirst, toCheck, toLoad);
    }
    // The scroll bar can move the selected item out of view, and then there is no tile to outline.
    if (mSelection >= mFirst && mSelection <= mLast) {
        const int32_t k = mSelection - mFirst;
        const int32_t x = (k / mGrid.lines) * mGrid.tileWidth + mGrid.left;
        const int32_t y = (k % mGrid.lines) * mGrid.tileHeight + mGrid.top;
        // The colour follows from the clock alone, so no blink state is kept. At 200000 ticks the
        // shift gives 3, the last colour; the cycle repeats after 262144 ticks.
        CMini3D::setARGB(kOutlineColors[(now >> 16) & 3]);
        CMini3D::drawRect(x, y, x + mGrid.tileWidth - 1, y + mGrid.tileHeight - gEdTextHeight - 5);
    }
    mScrollBar.draw();
    gEditorTools->drawMousePointer();
    setDirtyRect(0, 0, screenWidth, screenHeight);
    CMini3D::endScene();
    CBitFont::flushAll();
    CMini3D::present();
}

int32_t CImagePicker::takeInput(const int64_t now, bool& moved) {
    const int32_t before = mSelection;
    int32_t result = -1;
    // While a control such as the scroll bar is active, the button belongs to it, and the press
    // must not also select a tile.
    if ((mouseButtons & kMouseButtonLeft) != 0 && gEdActiveControl == nullptr) {
        const int32_t dx = mouseX - mGrid.left;
        const int32_t dy = mouseY - mGrid.top;
        if (dx >= 0 && dy >= 0) {
            const int32_t column = dx / mGrid.tileWidth;
            const int32_t line = dy / mGrid.tileHeight;
            const int32_t index = mFirst + column * mGrid.lines + line;
            if (column < mGrid.columns && line < mGrid.lines && index < mCount) {
                mSelection = index;
            }
        }
        // Clearing the buttons uses up the press, so it is not handled again in the next pass.
        mouseButtons = 0;
        const int64_t since = now - mLastClick;
        if (mClicked && since >= 0 && since < kDoubleClickTicks && mCount > 0) {
            result = 1;
        }
        mLastClick = now;
        mClicked = true;
    }
    if (gKeySource->consumeKey(kKeyEnter) != 0 && mCount > 0) {
        result = 1;
    }
    // Escape is tested after a double click and Enter, and its return overrides them if they came
    // in the same pass.
    if (gKeySource->consumeKey(kKeyEsc) != 0) {
        return 0;
    }
    if (takeNavigationKey(kKeyUp)) {
        --mSelection;
    }
    if (takeNavigationKey(kKeyDown)) {
        ++mSelection;
    }
    if (takeNavigationKey(kKeyHome)) {
        mSelection = 0;
    }
    if (takeNavigationKey(kKeyEnd)) {
        mSelection = mCount - 1;
    }
    if (takeNavigationKey(kKeyPageUp)) {
        // The scroll position moves along with the selection, so the selected tile keeps its place
        // on the new page. The selection moves by items and the bar by columns, for instance 15
        // and 5.
        mSelection -= mGrid.page;
        mScrollBar.position -= mGrid.columns;
    }
    if (takeNavigationKey(kKeyPageDown)) {
        mSelection += mGrid.page;
        mScrollBar.position += mGrid.columns;
    }
    if (takeNavigationKey(kKeyLeft)) {
        // One column to the side is as many items as a column has lines, which keeps the selection
        // on the same line.
        mSelection -= mGrid.lines;
    }
    if (takeNavigationKey(kKeyRight)) {
        mSelection += mGrid.lines;
    }
    moved = mSelection != before;
    return result;
}

void CImagePicker::relieveTextureCache() {
    if (countCachedTextures() <= kMostCachedTextures) {
        return;
    }
    // Ready items are set back before the purge, because their textures may go with it and a ready
    // item is drawn without loading. They return to accepted and not to unknown, so run() loads
    // them again in turn without repeating the check.
    for (const std::unique_ptr<CPickerItem>& item : mItems) {
        if (item->status == kPickerItemReady) {
            item->status = kPickerItemAccepted;
        }
    }
    purgeTextureCache();
}

std::string CImagePicker::run() {
    open();
    int32_t result = -1;
    // Starts as true so that the first pass scrolls to the start image.
    bool moved = true;
    while (result < 0) {
        // Navigation keys may have stepped past either end. The empty list needs its own branch,
        // since std::clamp requires a lower limit that is not above the upper one, and here they
        // would be 0 and -1.
        if (mCount > 0) {
            mSelection = std::clamp(mSelection, 0, mCount - 1);
        } else {
            mSelection = 0;
        }
        // Following the selection on a pass without movement would pull the view back while the
        // user is scrolling with the bar.
        if (moved) {
            followSelection();
        }
        mScrollBar.clampPosition();
        // With 3 lines, a page of 15, 20 images and position 2, this shows items 6 to 19. Without
        // images the last index is -1 and the range is empty.
        mFirst = mScrollBar.position * mGrid.lines;
        mLast = std::min(mFirst + mGrid.page, mCount) - 1;
        const int64_t now = gEdClock();

        CPickerItem* const selected = mCount > 0 ? mItems[static_cast<size_t>(mSelection)].get() : nullptr;
        CPickerItem* toCheck = nullptr;
        // The selected item skips the wait; the others are taken one at a time when the interval
        // is over. A clock that has gone backwards counts as over too, since the wait could
        // otherwise last very long.
        if (selected != nullptr && selected->status == kPickerItemUnknown) {
            toCheck = selected;
        } else if (now - mLastCheck > kCheckTicks || now < mLastCheck) {
            toCheck = firstShownWithStatus(kPickerItemUnknown);
        }
        CPickerItem* toLoad = nullptr;
        // The item chosen here differs from the one to check, because the two need different
        // statuses. An image checked in this pass can therefore be loaded in the next one at the
        // earliest.
        if (selected != nullptr && selected->status == kPickerItemAccepted) {
            toLoad = selected;
        } else if (now - mLastLoad > kLoadTicks || now < mLastLoad) {
            toLoad = firstShownWithStatus(kPickerItemAccepted);
        }

        // The frame goes out before the reading starts, so "Checking..." or "Loading..." is on the
        // screen while the slow work holds the loop.
        drawFrame(toCheck, toLoad, now);

        if (toCheck != nullptr) {
            toCheck->status = toCheck->check() ? kPickerItemAccepted : kPickerItemFailed;
            mLastCheck = now;
        }
        if (toLoad != nullptr) {
            toLoad->status = toLoad->load() ? kPickerItemReady : kPickerItemFailed;
            mLastLoad = now;
        }
        mScrollBar.process(true);
        // The overview's rule for every modal loop: a quitting program is not held here.
        if (quitRequested != 0) {
            result = 0;
            break;
        }
        moved = false;
        result = takeInput(now, moved);
        if (moved) {
            // The selected item is served before the others.
            mLastLoad = now;
        }
        relieveTextureCache();
    }
    // The name is copied before close(), which destroys the items.
    const std::string chosen = result == 1 && mCount > 0 ? mItems[static_cast<size_t>(mSelection)]->name : "";
    close();
    return chosen;
}

// Without a display: the start name when it is listed, else nothing.
std::string pickWithoutDisplay(const char* const title, const char* const startName, const char* const patterns) {
    CStrList names;
    listImageNames(names, patterns);
    std::string text = std::string(title != nullptr ? title : "") + "\n";
    for (int32_t i = 0; i < names.count; ++i) {
        text += std::string("  ") + names.get(i) + "\n";
    }
    debugPrint(text.c_str());
    // The result carries the spelling found in the list, which may differ in case from the start
    // name.
    const int32_t found = findName(names, startName);
    return found >= 0 ? names.get(found) : "";
}

std::string pickImageName(const char* const title, const char* const startName,
                          int32_t (*const filter)(CImageInfoCache*), const char* const patterns) {
    // The filter is kept in a global and stays set after the return. Each call sets it, null
    // included, so no filter carries over from the call before.
    gImagePickerFilter = filter;
    if (edIsNonInteractive()) {
        return pickWithoutDisplay(title, startName, patterns);
    }
    CImagePicker picker(title, startName, patterns);
    return picker.run();
}

// The muted engine's answers.
int32_t answerMuted() {
    return 1;
}
int32_t answerNo() {
    return 0;
}
void ignoreFlag(int32_t) {
}
uint32_t startNothing(const char*) {
    return 0;
}
int32_t notPlaying(uint32_t) {
    return 0;
}
void noPass() {
}

// The entries are matched to the hooks by position, so their order must follow the members of
// SEdSoundHooks.
constexpr SEdSoundHooks kMutedSound = {answerMuted, answerNo,   answerNo,   answerNo, answerNo,
                                       ignoreFlag,  startNothing, notPlaying, notPlaying, noPass};
// No entry of this table is null, here or after setEdSoundHooks(), so previewSound() calls the
// hooks without testing them.
SEdSoundHooks gSoundHooks = kMutedSound;

template <typename Hook>
void takeHook(Hook& into, const Hook given, const Hook fallback) {
    into = given != nullptr ? given : fallback;
}

}  // namespace

void setEdSoundHooks(const SEdSoundHooks* const hooks) {
    // The pointers are copied, so the caller's structure need not live on. A null entry gets the
    // muted answer and not the hook that was set before, so a partly filled structure replaces the
    // whole table.
    if (hooks == nullptr) {
        gSoundHooks = kMutedSound;
        return;
    }
    takeHook(gSoundHooks.isSoundMuted, hooks->isSoundMuted, kMutedSound.isSoundMuted);
    takeHook(gSoundHooks.isSoundDeviceOpen, hooks->isSoundDeviceOpen, kMutedSound.isSoundDeviceOpen);
    takeHook(gSoundHooks.isSoundActive, hooks->isSoundActive, kMutedSound.isSoundActive);
    takeHook(gSoundHooks.stopSoundOutput, hooks->stopSoundOutput, kMutedSound.stopSoundOutput);
    takeHook(gSoundHooks.startSoundOutput, hooks->startSoundOutput, kMutedSound.startSoundOutput);
    takeHook(gSoundHooks.setGlobalFocus, hooks->setGlobalFocus, kMutedSound.setGlobalFocus);
    takeHook(gSoundHooks.startSfxNonSpatialized, hooks->startSfxNonSpatialized, kMutedSound.startSfxNonSpatialized);
    takeHook(gSoundHooks.isSfxPlaying, hooks->isSfxPlaying, kMutedSound.isSfxPlaying);
    takeHook(gSoundHooks.killSfx, hooks->killSfx, kMutedSound.killSfx);
    takeHook(gSoundHooks.updateSound, hooks->updateSound, kMutedSound.updateSound);
}

const SEdSoundHooks& getEdSoundHooks() {
    return gSoundHooks;
}

int32_t CEditorTools::pickImage(const char* const title, char* const name, const int32_t size, const int32_t flags,
                                int32_t (*const filter)(CImageInfoCache*), const char* const pattern) {
    const char* const start = (flags & 1) != 0 && name != nullptr ? name : "";
    const std::string chosen = pickImageName(title, start, filter, pattern != nullptr ? pattern : kImagePatterns);
    if (chosen.empty()) {
        return 0;
    }
    if (name == nullptr || size <= 0 || chosen.size() >= static_cast<size_t>(size)) {
        error("The name %s is too long.", chosen.c_str());
        return 0;
    }
    // The copy below brings no terminating zero; it comes from clearing the buffer first. The
    // length test has left at least one byte for it. On failure the old name stays in the buffer.
    std::memset(name, 0, static_cast<size_t>(size));
    std::memcpy(name, chosen.c_str(), chosen.size());
    return 1;
}

int32_t CEditorTools::pickTexture(const char* const title, STextureRef* const texture, const int32_t flags,
                                  int32_t (*const filter)(CImageInfoCache*), const char* const pattern) {
    char start[kTextureNameSize] = {};
    if ((flags & 1) != 0 && texture != nullptr) {
        // The precision stops the reading after kTextureNameSize - 1 characters, even if the
        // texture's name has no terminating zero within them.
        std::snprintf(start, sizeof(start), "%.*s", kTextureNameSize - 1, texture->name);
    }
    const std::string chosen = pickImageName(title, start, filter, pattern != nullptr ? pattern : kTexturePatterns);
    if (chosen.empty() || texture == nullptr) {
        return 0;
    }
    if (chosen.size() >= sizeof(texture->name)) {
        error("The name %s is too long for a texture.", chosen.c_str());
        return 0;
    }
    std::memset(texture->name, 0, sizeof(texture->name));
    std::memcpy(texture->name, chosen.c_str(), chosen.size());
    return 1;
}

// Holds the caller until the sound ends or is cut short. With a null name, muted sound or no open
// device it returns at once and changes nothing.
void CEditorTools::previewSound(const char* const name) {
    const SEdSoundHooks& sound = gSoundHooks;
    if (name == nullptr || sound.isSoundMuted() != 0 || sound.isSoundDeviceOpen() == 0) {
        return;
    }
    // This has to be asked before the output is stopped; the end of the method uses it to put the
    // earlier state back.
    const bool wasActive = sound.isSoundActive() != 0;
    sound.stopSoundOutput();
    sound.setGlobalFocus(1);
    sound.startSoundOutput();
    const uint32_t handle = sound.startSfxNonSpatialized(name);
    // A looping or endless sound must not hold the program: a key, the quit flag or the time
    // limit ends the preview too.
    const int64_t start = gEdClock();
    bool cut = false;
    while (sound.isSfxPlaying(handle) != 0) {
        // The loop keeps the program's main loop from running, so messages are pumped here.
        // Without that, the keys, the mouse button and the quit flag tested below would not
        // change.
        pumpMessages();
        sound.updateSound();
        const int64_t elapsed = gEdClock() - start;
        if (quitRequested != 0 || gKeySource->consumeKey(kKeyEsc) != 0 || hasTypedKey() ||
            (mouseButtons & kMouseButtonLeft) != 0 || elapsed < 0 || elapsed > kEdPreviewLimitTicks) {
            cut = true;
            break;
        }
        plat::clock::sleepFor(0.005);
    }
    // A sound that ended by itself needs no killing. After a cut the keyboard is flushed, so that
    // the key that ended the preview does nothing else.
    if (cut) {
        sound.killSfx(handle);
        flushKeyboard();
    }
    sound.stopSoundOutput();
    sound.setGlobalFocus(0);
    // Output is restarted after the focus flag is back at 0, and only if it was running before the
    // preview.
    if (wasActive) {
        sound.startSoundOutput();
    }
}
