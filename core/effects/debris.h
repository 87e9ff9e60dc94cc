#pragma once
#include "core/effects/fire.h"
#include "core/effects/particle.h"

#include <cstdint>

struct STextureRef;

// The largest size and life a debris particle takes; larger requests are cut to these so that its
// growth and fade stay finite.
constexpr float kDebrisMaxSize = 10000.0f;
constexpr float kDebrisMaxLife = 10000.0f;
// The lit spark that flies off at random and lights the spot it starts from.
constexpr int32_t kDebrisTypeSpark = 13;

// A debris sprite: smoke, dust, sparks, flames, droplets.
class CDebris : public CBraskParticle {
public:
    // The fire's sprite batch call: position, texture, frame, size, roll, grid width, grid height,
    // colour, blend mode, flip u, flip v.
    using SpriteDrawer = void (*)(const CVector&, STextureRef*, int32_t, float, float, int32_t, int32_t, uint32_t,
                                  int32_t, int32_t, int32_t);
    // Where debris sprites go: CFire::drawSprite; tests put a recorder here.
    static SpriteDrawer spriteDrawer;

    int32_t debrisType = 0;
    // 0 up to 16; the drawn frame is the integer part.
    float frame = 0.0f;
    float frameRate = 0.0f;
    float roll = 0.0f;
    // 1 forward, 0 backward.
    int32_t direction = 1;
    float fade = 0.0f;
    // Half the sprite's width.
    float size = 0.0f;
    float trailTimer = 0.0f;
    int32_t loopFlag = 0;
    int32_t trailFlag = 0;
    uint32_t colour = 0xFFFFFFFFu;
    // The draw list's sort key.
    int32_t renderKind = 0;
    int32_t spinSign = 1;

    void update() override;
    void render() override;
    bool onHit(const CVector& normal) override;

private:
    void advanceFrame(float dt);
    void leaveTrail(float dt);
    // False when the particle takes no particle step this frame.
    bool applyMotion(float dt);
    // Types 17 and 25 at a contact: turn, and a puff when still fast.
    void splashOnContact();
    void sprite(const CVector& at, int32_t spriteFrame, float spriteSize, float spriteRoll, int32_t grid,
                uint32_t spriteColour, int32_t blend);
};
