#include "engine/CMini3D.h"

int32_t CMini3D::init() {
    return 1;
}

void CMini3D::kill() {
}

void CMini3D::restoreVideoMode() {
}
