#include "engine/CMini3D.h"

int32_t CMini3D::init() {
    return 1;
}

void CMini3D::kill() {
}

void CMini3D::restoreVideoMode() {
}

void CMini3D::setViewport(const float left, const float top, const float right, const float bottom) {
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
}
