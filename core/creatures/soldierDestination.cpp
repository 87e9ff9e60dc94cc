/*
 * Gives the soldier's own position as his destination, whatever the float.
 */
#include "core/creatures/soldier.h"

CVector& CSoldier::chooseDestination(CVector& out, const float) {
    out = position;
    return out;
}
