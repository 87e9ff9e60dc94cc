// Save descriptions as the storage lists them, 156 bytes each (name, description, date), through
// the slot-list row builder: rows stay within the page, every text is terminated within its field.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/game.h"
#include "core/game/menu.h"
#include "wincore/savegame.h"

#include <cstring>
#include <vector>

namespace {

// The input is a flag byte followed by fixed-size records. The flag's two low bits choose the list
// kind and the page option, the records are unpacked into save entries, and the row builder turns
// these into the global menu items and slot names that are checked afterwards.
constexpr size_t kRecordSize = 156;
constexpr size_t kNameOffset = 0;
constexpr size_t kDescriptionOffset = 16;
constexpr size_t kDateOffset = 152;

bool terminated(const char* const text, const size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > 1 + kRecordSize * kMenuSlotCount) {
        return 0;
    }
    const bool saveList = (data[0] & 1) != 0;
    const bool newPage = (data[0] & 2) != 0;
    // A partial record at the end is ignored: 201 bytes leave 200 after the flag byte, which makes
    // one record and 44 unused bytes.
    const size_t count = (size - 1) / kRecordSize;
    std::vector<SSaveGameEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* const record = data + 1 + i * kRecordSize;
        // The texts are copied raw, so they may arrive without a terminator, and the builder has
        // to cope with that.
        std::memcpy(entries[i].fileName, record + kNameOffset, sizeof entries[i].fileName);
        std::memcpy(entries[i].description, record + kDescriptionOffset, sizeof entries[i].description);
        // The date is read low byte first. The top byte is widened to unsigned before its shift,
        // as 128 or more would not fit a signed int; bytes 0, 0, 0, 128 give -2147483648.
        entries[i].fileTime = static_cast<int32_t>(record[kDateOffset] | record[kDateOffset + 1] << 8 |
                                                   record[kDateOffset + 2] << 16 |
                                                   static_cast<uint32_t>(record[kDateOffset + 3]) << 24);
    }
    runGuarded([&] {
        // The menu state is global and outlives an input, so rows from the previous one must not
        // be counted.
        menuItemCount = 0;
        menuSelection = 0;
        addSaveSlotRows(entries.data(), static_cast<int32_t>(count), saveList, newPage);
        if (menuItemCount < 0 || menuItemCount > kMenuSlotCount) {
            fuzzCheckFailed("more rows than slots");
        }
        for (int32_t row = 0; row < menuItemCount; ++row) {
            const SMenuItem& item = menuItems[row];
            if (!terminated(item.label, sizeof item.label) || !terminated(saveSlotNames[row], kMenuSlotNameSize)) {
                fuzzCheckFailed("a text left its field");
            }
            // Commands follow the row number, so row 2 must carry 199. The save time may not be
            // negative even when the entry's date was.
            if (item.command != 197 + row || item.playSeconds < -2147483647 - 1 || item.saveTime < 0) {
                fuzzCheckFailed("a row's values are out of range");
            }
        }
    });
    return 0;
}
