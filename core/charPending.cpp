#include "core/character.h"

// Stand-ins until following and speech land.


