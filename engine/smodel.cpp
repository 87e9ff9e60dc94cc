/*
 * Both functions have empty bodies, so calling them does nothing.
 */
#include "engine/smodel.h"

void initMeshScratch() {
}

void killMeshScratch() {
}
