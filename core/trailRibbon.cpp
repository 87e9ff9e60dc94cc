/*
 * Gives the ribbon's operations empty bodies, so calling them changes nothing.
 */
#include "core/trailRibbon.h"

void STrailRibbon::init(const uint32_t) {}

void STrailRibbon::addSegment(const CVector&, float, const CVector&, float) {}

void STrailRibbon::fade(float) {}

void STrailRibbon::render() {}
