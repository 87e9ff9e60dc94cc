#pragma once
#include <cstdint>

// System services.

// The player's language: 1 EN, 2 FR, 3 IT, 4 ES, 5 DE, 6 JA.
extern int32_t languageNumber;
int32_t getLanguage();
void setLanguage(int32_t number);
// Chooses the language whose two-letter code equals the text (letter case ignored); any other
// text changes nothing.
void setLanguageByCode(const char* code);
