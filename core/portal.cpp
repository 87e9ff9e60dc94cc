/*
 * Defines the one portal set that the program shares.
 */
#include "core/portal.h"

CPortalSet gPortalSet;

void CPortalSet::free() {
}
