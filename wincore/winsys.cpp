#include "wincore/winsys.h"

#include "support/newmsg.h"

#include <strings.h>

int32_t languageNumber = 1;

int32_t getLanguage() {
    return languageNumber;
}

void setLanguage(const int32_t number) {
    languageNumber = number;
}

void setLanguageByCode(const char* const code) {
    for (int32_t number = 1; number <= 6; ++number) {
        if (::strcasecmp(code, getLanguageCode(number)) == 0) {
            languageNumber = number;
            return;
        }
    }
}
