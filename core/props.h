#pragma once

// Keeps the small prop classes (ammunition, barrier, conveyor and its platform, decal, flies,
// frog, light bulb, rope ladder, pendulum, spinner, spot light, tank, temple detail, trigger, way
// point, health item, lever, box actor, breakable, camera path, chain, curtain, door, emitter,
// flame, glass) in the program so that missions can create them by name.
void linkPropClasses();
