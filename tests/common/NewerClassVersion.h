#pragma once
#include <cstdint>

// Expects a mission that stores the class one version past its latest to end the program with the
// loader's error naming the class, that version and the latest.
void expectNewerClassVersionRefused(const char* className, int32_t version);
