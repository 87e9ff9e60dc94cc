#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The reference decode of an MPEG audio file through libmpg123: gapless trimming off (every frame's
// samples, as the game's decoder gives them), at the stream's own rate and channels. Only test
// programs that link libmpg123 may call it.
std::vector<int16_t> decodeReference(const std::string& path, int32_t rate, int32_t channels);
