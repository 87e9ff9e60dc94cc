#pragma once

// The fire's and the gore's pools as a fresh program has them: every bullet, explosion, debris
// particle, chunk, shell, grenade, steam jet, muzzle flash, lightning bolt, blood particle, mist,
// life-force mote, body part and splat gone, their counts, cursors, timers and sound slots back
// to 0, and the footprint colour opaque black. The splat buffers stay allocated or not.
void clearEffectPools();
