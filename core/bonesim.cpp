#include "core/bonesim.h"

// Nothing is cached yet.
void flushJugCache() {
}
