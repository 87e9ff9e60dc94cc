#include "engine/2d.h"

int32_t screenWidth = 640;
int32_t screenHeight = 480;

void init2d() {
}

void kill2d() {
}
