#pragma once
#include <cstdint>
#include <string>

class CBraskActor;

// The actor's block as the mission writer of the game saves it.
std::string saveText(CBraskActor& actor);
// How often the word stands in the text, overlaps counted.
int32_t countOf(const std::string& text, const std::string& word);
