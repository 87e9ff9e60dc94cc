#pragma once

// The software clears of the frame buffer and the depth buffer.

// Every row of the frame buffer becomes zero; nothing while the back end draws.
void clearFrame();
// The depth rows clipTop .. clipBottom become zero, whole rows.
void clearDepth();
