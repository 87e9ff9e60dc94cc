#pragma once

// The fire pool's two drawing passes: with the solid geometry, and after the water.
class CFire {
public:
    static void renderOpaque();
    static void renderTransparent();
};
