#pragma once
#include "support/CVector.h"

// A free point of view steered with the keypad and a few other keys, for looking around a level
// while debugging. It only keeps the numbers: the debug pause seeds it with the heroine and writes
// the result back.
class CFlyCamera {
public:
    CVector position = {0.0f, 0.0f, 0.0f};  // x, y (up), z
    float pitch = 0.0f;                     // radians
    float yaw = 0.0f;                       // radians; the heading of forward movement
    float roll = 0.0f;                      // radians
    float zoom = 28.0f;                     // never below 0.01
    bool mouseLook = false;                 // mouse motion turns; the pointer stays centred
    float mouseSensitivity = 1.0f;

    void reset();
    // One frame of key and mouse control with the game frame step.
    void update();
    // Switching it on puts the pointer at the screen centre.
    void setMouseLook(bool on);

    // The angles as an actor's orientation triple (pitch, yaw, roll).
    CVector angles() const { return CVector{pitch, yaw, roll}; }
    void setAngles(const CVector& a) {
        pitch = a.x;
        yaw = a.y;
        roll = a.z;
    }
};

extern CFlyCamera flyCamera;
