#pragma once
// The creature classes level logic reaches by name, in one include.
#include "core/characters/character.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/heinrich.h"
#include "core/creatures/mutate.h"
#include "core/creatures/queen.h"
#include "core/creatures/soldier/soldier.h"
