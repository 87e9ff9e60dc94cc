#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TestFolder;

// Playable samples for tests: the names go into "sound/samplelist.txt" of the folder, which must
// be the current folder, and each becomes a user sample of 1000 frames, so that sound strings
// naming them really start. Output is switched on and sound unmuted; the log is kept quiet.
void loadPlayableSamples(const TestFolder& folder, const std::vector<std::string>& names);
// No sounds, samples or tables any more; output off, the default next-sound options and log.
void unloadPlayableSamples();
// The sample name of a playing sound; empty for a handle that does not play.
std::string playingSampleName(int32_t handle);
