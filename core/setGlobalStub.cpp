#include "core/set.h"

// The one set object.
CBraskSet gSet;
