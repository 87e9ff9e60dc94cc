#include "core/menu.h"

#include "core/game.h"

int32_t menuInGameFlag = 0;

// The pages come with the menu system; until then a page is only its number.
void setMenuPage(const int32_t page) {
    menuPage = page;
}

int32_t handleMenuFrame() {
    return 0;
}

void runPendingFrontEndRequest() {
}

void unlockActsForMission(const char*) {
}
