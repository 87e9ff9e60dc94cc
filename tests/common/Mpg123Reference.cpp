// The reference decode of an MPEG audio file through libmpg123.
#include "Mpg123Reference.h"

#include <mpg123.h>

std::vector<int16_t> decodeReference(const std::string& path, const int32_t rate, const int32_t channels) {
    // A static local runs its initialiser once, so repeated decodes share one library start.
    static const bool initialised = [] {
        mpg123_init();
        return true;
    }();
    (void)initialised;
    int error = 0;
    mpg123_handle* const handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // All output formats are cleared and a single one allowed, so the decoder cannot choose
    // another rate, channel count or encoding.
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> pcm;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(65536);
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const auto* const samples = reinterpret_cast<const int16_t*>(buffer.data());
            // Appended before the result is looked at, because the call that reports the end may
            // still deliver data. done counts bytes: 4608 bytes are 2304 samples, both channels
            // counted. A file that does not open gives an empty vector.
            pcm.insert(pcm.end(), samples, samples + done / 2);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return pcm;
}
