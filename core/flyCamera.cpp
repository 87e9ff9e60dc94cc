#include "core/flyCamera.h"

SFlyCamera flyCamera;

void flyCameraInit() {
    flyCamera = SFlyCamera();
}

// The keys that steer it come with the front end; until then the camera stays where it was put.
void flyCameraUpdate() {
}
