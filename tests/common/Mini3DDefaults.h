#pragma once

// The 3D layer's state as a fresh program has it, for the fields tests change.
void restoreLayerDefaults();
// A 64 x 48 viewport seen by a camera at the origin looking along +z, depths 1 to 100: a model
// point (x, y, z) lands at (32 + 32 x / z, 24 - 32 y / z).
void useTestCamera();
