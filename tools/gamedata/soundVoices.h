#pragma once
#include "tools/gamedata/synth.h"

#include <cstdint>
#include <string>

// Wordless voices for the heroes and the creatures: grunts, cries, death cries, taunts and lines
// of babble made of formant syllables, each speaker with its own pitch, vocal tract and grit.
// The mood is a hero's ("grunt", "hurt", "die", "taunt", "feed", "surprise", "attack") or a
// speech category word of the creatures ("alert", "hurtresponse", ...).
CSynthBuffer makeVoice(const std::string& speaker, const std::string& mood, uint32_t seed, int32_t rate);
