#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TestFolder;

// The names as playable samples (writePlayableSamples) with their table loaded from the folder,
// which must be the current folder; output is switched on, sound unmuted and the log kept quiet.
void loadPlayableSamples(const TestFolder& folder, const std::vector<std::string>& names);
// No sounds, samples or tables any more; output off, the default next-sound options and log.
void unloadPlayableSamples();
// Every sound channel on, at full volume and its own pitch, as the sound layer starts (a paused
// game leaves the effects and speech channels off).
void resetSfxChannels();
// The sample name of a playing sound; empty for a handle that does not play.
std::string playingSampleName(int32_t handle);
