// The music loops as table rows, wave files and MPEG files.
#include "tools/gamedata/music.h"

#include "tools/gamedata/musicEncoder.h"
#include "tools/gamedata/musicTracks.h"

#include <cmath>
#include <sstream>

namespace {

constexpr int32_t kMusicBitRate = 96;    // kbit/s, joint stereo
constexpr int32_t kAmbientBitRate = 64;  // kbit/s, mono
constexpr int32_t kWaveBedRate = 22050;  // ambient beds kept as WAV
constexpr int32_t kCacheNormal = 0;
constexpr int32_t kCacheStream = 2;

struct SMusicRecipe {
    std::string kind;   // "music" or "ambient"
    std::string piece;  // the piece or the bed
    // Set by a third word in the recipe. Such a bed stays a wave file with normal caching even
    // when the encoder is there.
    bool resident = false;
};

// Splits a recipe such as "ambient <bed> resident" at its spaces. The third word may be left out
// but must be "resident" if given, and music can't be resident. An empty recipe leaves the kind
// empty and fails the last test.
bool parseRecipe(const std::string& text, SMusicRecipe& recipe) {
    std::istringstream words(text);
    words >> recipe.kind >> recipe.piece;
    std::string flag;
    if (words >> flag) {
        if (flag != "resident") {
            return false;
        }
        recipe.resident = true;
    }
    if (recipe.kind == "music") {
        return isMusicPiece(recipe.piece) && !recipe.resident;
    }
    return recipe.kind == "ambient" && isAmbientBed(recipe.piece);
}

// The sample name: the file name without its extension.
std::string sampleStem(const std::string& name) {
    // Only the last dot counts: "a.b.wav" becomes "a.b", and a name without a dot is kept whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Fills what both file forms share. The callers must still set type, cacheControl and dataOffset.
// The length counts frames, so a stereo pair counts once.
STableRow tableRow(const std::string& stem, const SLoopBuffer& loop) {
    STableRow row;
    row.name = stem;
    row.bits = 16;
    row.channels = loop.channelCount();
    row.rate = loop.rate;
    row.length = loop.frames;
    row.loop = 1;
    return row;
}

SGeneratedFile waveFile(const std::string& stem, const SLoopBuffer& loop, const int32_t cacheControl) {
    SGeneratedFile file;
    file.path = "sound/" + stem + ".wav";
    file.bytes = loopToWave(loop);
    STableRow row = tableRow(stem, loop);
    row.type = 1;
    row.cacheControl = cacheControl;
    // The samples follow a plain PCM wave header: 12 bytes of RIFF header, 24 of format chunk and
    // 8 of data chunk header.
    row.dataOffset = 44;
    file.sample = row;
    return file;
}

// The MPEG form; its length in the table is what the game's decoder gives for it.
bool mpegFile(const std::string& stem, SLoopBuffer& loop, const int32_t bitRate, SGeneratedFile& file,
              std::string& error) {
    // This fades the caller's buffer in place, which is why the loop isn't const, and it has to
    // happen before encoding.
    shapeLoopForMpeg(loop);
    file.path = "sound/" + stem + ".mp3";
    file.bytes = encodeMpegLoop(loop, bitRate, error);
    // An empty result is how encodeMpegLoop reports failure, and it has already set the error.
    if (file.bytes.empty()) {
        return false;
    }
    std::vector<int16_t> pcm;
    int32_t rate = 0;
    int32_t channels = 0;
    if (!decodeMpeg(file.bytes, pcm, rate, channels, error)) {
        return false;
    }
    const auto decodedFrames = static_cast<int32_t>(pcm.size() / static_cast<size_t>(channels));
    // The decoded length must match the loop exactly, since extra or lost frames would be heard as
    // a gap or a jump at each repeat.
    if (rate != loop.rate || channels != loop.channelCount() || decodedFrames != loop.frames) {
        error = "the game's decoder gives " + std::to_string(decodedFrames) + " frames for a loop of " +
                std::to_string(loop.frames);
        return false;
    }
    STableRow row = tableRow(stem, loop);
    row.type = 2;
    row.length = decodedFrames;
    row.cacheControl = kCacheStream;
    // The encoder is told to write no tags, so the audio starts at the first byte.
    row.dataOffset = 0;
    file.sample = row;
    return true;
}

}  // namespace

std::vector<SGeneratedFile> makeMusic(const SFixedName& row, const SGenOptions& options, std::string& error) {
    SMusicRecipe recipe;
    if (!parseRecipe(row.recipe, recipe)) {
        error = "bad music recipe '" + row.recipe + "' for " + row.name;
        return {};
    }
    const std::string stem = sampleStem(row.name);
    const bool mpeg = options.encoder && mpegEncoderBuilt();
    SGeneratedFile file;
    if (recipe.kind == "music") {
        // The first beat waits until the silent head and the fade-in are over, or shapeLoopForMpeg
        // would muffle it. The wave form gets the same timing. The cast to double keeps the
        // fraction of a second.
        const double firstBeat = static_cast<double>(kMpegStartDelay + kMpegBreathFrames) / kMpegRate;
        SLoopBuffer loop = renderMusicPiece(recipe.piece, musicPieceFrames(recipe.piece, options.small), firstBeat);
        if (!mpeg) {
            return {waveFile(stem, loop, kCacheStream)};
        }
        if (!mpegFile(stem, loop, kMusicBitRate, file, error)) {
            error = row.name + ": " + error;
            return {};
        }
        return {file};
    }
    const double seconds = ambientBedSeconds(options.small);
    // Resident beds take this way even when MPEG is on, and are the only files here given normal
    // caching.
    if (recipe.resident || !mpeg) {
        const SLoopBuffer loop =
            renderAmbientBed(recipe.piece, kWaveBedRate, static_cast<int32_t>(std::lround(seconds * kWaveBedRate)));
        return {waveFile(stem, loop, recipe.resident ? kCacheNormal : kCacheStream)};
    }
    // encodeMpegLoop accepts only whole MPEG frames, so the length is rounded to them. At 1152
    // samples a frame, 10 seconds are 382.8 frames, which become 383, or 441216 samples.
    const auto mpegFrames = static_cast<int32_t>(std::lround(seconds * kMpegRate / kMpegFrameSamples));
    SLoopBuffer loop = renderAmbientBed(recipe.piece, kMpegRate, mpegFrames * kMpegFrameSamples);
    if (!mpegFile(stem, loop, kAmbientBitRate, file, error)) {
        error = row.name + ": " + error;
        return {};
    }
    return {file};
}
