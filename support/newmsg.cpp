#include "support/newmsg.h"

void loadMessages(const char* const fileName) {
    (void)fileName;
}

void freeMessages() {
}

const char* translateMessage(const char* const key) {
    return key;
}
