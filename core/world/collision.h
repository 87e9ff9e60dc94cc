#pragma once
// The collision query lives with the world collision module.
#include "core/world/setcolid.h"
