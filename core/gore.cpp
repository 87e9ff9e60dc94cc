#include "core/gore.h"

void initGorePools() {
}

void freeGorePools() {
}
