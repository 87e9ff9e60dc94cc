// The music loops: MPEG and wave loops, seamless joins and the sample table.
#include "TestFolder.h"
#include "TestPaths.h"
#include "sound/Mp3Decoder.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/musicEncoder.h"
#include "tools/gamedata/musicTracks.h"
#include "wincore/wasyncio.h"

#include "Mpg123Reference.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pairs a table row with the one file made from it, so a test can hold what the recipe asked for
// against what came out. Both are copies, so they do not depend on the vectors they were taken
// from.
struct SMadeLoop {
    SFixedName row;
    SGeneratedFile file;
};

// Selects by family, in the order of fixedNames. The acts' music rows carry the family act and so
// are not in this list; the last test picks those out by their recipe.
std::vector<SFixedName> musicRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::music) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// "music title" passes and "ambient rain" does not. The rows that fail it are treated as ambient
// beds throughout.
bool isMusicRow(const SFixedName& row) {
    return row.recipe.rfind("music ", 0) == 0;
}

// Counts words from zero: index 1 of "music title" is "title". An index past the end gives the
// last word again, since a failed extraction leaves the string as it was.
std::string recipeWord(const SFixedName& row, const int32_t index) {
    std::istringstream words(row.recipe);
    std::string word;
    for (int32_t i = 0; i <= index; ++i) {
        words >> word;
    }
    return word;
}

// Every row made once for each set of options: the suite stays quick.
const std::vector<SMadeLoop>& madeLoops(const bool small, const bool encoder) {
    // Kept for the whole test process and keyed by both options. Callers hold references into it,
    // which stay good when another key is added because a std::map does not move its entries.
    static std::map<std::pair<bool, bool>, std::vector<SMadeLoop>> made;
    const auto key = std::make_pair(small, encoder);
    const auto found = made.find(key);
    if (found != made.end()) {
        return found->second;
    }
    // The entry exists before it is filled, so a row that fails to generate is reported on the
    // first call only; later calls get the shorter list without another message.
    std::vector<SMadeLoop>& loops = made[key];
    SGenOptions options;
    options.small = small;
    options.encoder = encoder;
    for (const SFixedName& row : musicRows()) {
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(row, options, error);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
        // size is therefore tested again below before files[0] is touched.
        EXPECT_EQ(files.size(), 1u) << row.name << ": " << error;
        if (files.size() == 1) {
            loops.push_back({row, files[0]});
        }
    }
    return loops;
}

SFileInfo hostFile(const std::string& hostPath) {
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", hostPath.c_str());
    getHostFileInfo(hostPath.c_str(), &info);
    return info;
}

// The game's decoder over a whole file.
std::vector<int16_t> decodeOurs(const std::string& hostPath, int32_t& rate, int32_t& channels) {
    auto decoder = std::make_unique<Mp3Decoder>();
    decoder->init();
    std::vector<int16_t> pcm;
    // A failed open returns no samples and leaves rate and channels as the caller set them, so
    // callers start both at zero and see the failure in their own checks.
    if (!decoder->openFileInfo(hostFile(hostPath), true)) {
        return pcm;
    }
    rate = decoder->sampleRate;
    channels = decoder->channels;
    // Room for 4096 frames of two channels. read is asked for frames and not for single values, so
    // the buffer must be twice the count passed to it.
    std::vector<int16_t> buffer(4096 * 2);
    for (;;) {
        const int32_t got = decoder->read(buffer.data(), 4096, false);
        // The only way out of the loop, so read has to report the end of the data with zero or
        // less and must not start the loop over.
        if (got <= 0) {
            break;
        }
        // Turns frames into sample values: 1000 frames of stereo append 2000 values, left and
        // right in turn.
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * decoder->channels);
    }
    decoder->close();
    return pcm;
}

// The sample data of a 16-bit WAV as the generator writes it.
std::vector<int16_t> waveSamples(const std::string& bytes) {
    std::vector<int16_t> pcm;
    // Starts behind a header of 44 bytes. An odd last byte is left out, and a file with less than
    // one sample after the header gives an empty vector.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        // Low byte first: FE FF becomes 0xFFFE, which is -2. The casts to uint8_t matter where
        // char is signed, since a negative low byte would otherwise fill the high byte with ones.
        pcm.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)));
    }
    return pcm;
}

// Ratio in decibels over the length both have: noise with a hundred-thousandth of the signal's
// power gives 50. No difference at all gives 200 in place of a division by zero. Two empty vectors
// give 200 as well, so sizes should be checked before the result is relied on.
double signalToNoise(const std::vector<int16_t>& signal, const std::vector<int16_t>& test) {
    double power = 0.0;
    double noise = 0.0;
    for (size_t i = 0; i < signal.size() && i < test.size(); ++i) {
        power += static_cast<double>(signal[i]) * signal[i];
        const double d = static_cast<double>(signal[i]) - test[i];
        noise += d * d;
    }
    return noise == 0.0 ? 200.0 : 10.0 * std::log10(power / noise);
}

// How alike two signals are with the second moved on by a number of sample values: 1 the same.
double correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, const int64_t shift) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    // A negative shift starts far enough into the first signal for the second to begin at 0: with
    // -529, i starts at 529 and j at 0. A positive shift ends sooner, when j runs out.
    for (int64_t i = std::max<int64_t>(0, -shift); i < static_cast<int64_t>(a.size()); ++i) {
        const int64_t j = i + shift;
        if (j >= static_cast<int64_t>(b.size())) {
            break;
        }
        ab += static_cast<double>(a[static_cast<size_t>(i)]) * b[static_cast<size_t>(j)];
        aa += static_cast<double>(a[static_cast<size_t>(i)]) * a[static_cast<size_t>(i)];
        bb += static_cast<double>(b[static_cast<size_t>(j)]) * b[static_cast<size_t>(j)];
    }
    // Dividing by both energies cancels loudness, so a copy at half the volume still gives 1 and
    // an inverted copy -1. A silent or empty overlap gives 0 and not a division by zero.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// first and count are in sample values, not frames. Where the range runs past the end the sum
// stops but the divisor stays count, so the missing part weighs as silence.
double rms(const std::vector<int16_t>& pcm, const size_t first, const size_t count) {
    double sum = 0.0;
    for (size_t i = first; i < first + count && i < pcm.size(); ++i) {
        sum += static_cast<double>(pcm[i]) * pcm[i];
    }
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// A loop point that clicks jumps further than the loop's own steps from sample to sample do;
// a loop that fades out and in instead of running on is quiet on either side of its point.
void expectSeamless(const std::vector<int16_t>& pcm, const int32_t channels, const int32_t rate,
                    const std::string& label) {
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    // More than one second is needed so that the half-second edges below fit and the division by
    // frames - 1 is sound. A failure here leaves only this helper; the calling test goes on.
    ASSERT_GT(frames, static_cast<size_t>(rate)) << label;
    for (int32_t c = 0; c < channels; ++c) {
        // Each channel is measured alone, because neighbouring values in interleaved stereo belong
        // to different channels and their difference says nothing about a click.
        double stepSquares = 0.0;
        for (size_t i = 0; i + 1 < frames; ++i) {
            const double step = static_cast<double>(pcm[(i + 1) * channels + c]) - pcm[i * channels + c];
            stepSquares += step * step;
        }
        const double typicalStep = std::sqrt(stepSquares / static_cast<double>(frames - 1));
        // The step playback takes when it loops: from the last frame back to the first of the same
        // channel.
        const double seamStep = std::fabs(static_cast<double>(pcm[static_cast<size_t>(c)]) -
                                          pcm[(frames - 1) * channels + static_cast<size_t>(c)]);
        // The limit follows the material: a typical step of 300 allows 1264 at the seam. The fixed
        // 64 leaves a little room in very smooth loops, where four times the typical step would be
        // close to nothing.
        EXPECT_LE(seamStep, 4.0 * typicalStep + 64.0) << label << " channel " << c;
    }
    const double whole = rms(pcm, 0, pcm.size());
    // Half a second in sample values: at 44100 in stereo that is 22050 frames, or 44100 values.
    const size_t edge = static_cast<size_t>(rate / 2) * static_cast<size_t>(channels);
    EXPECT_GT(whole, 1000.0) << label << " is nearly silent";
    // Measured against the loop's own level: with 5000 overall, each edge must exceed 1000.
    EXPECT_GT(rms(pcm, 0, edge), 0.2 * whole) << label << " fades in at its start";
    EXPECT_GT(rms(pcm, pcm.size() - edge, edge), 0.2 * whole) << label << " fades out at its end";
}

// The sample cache, sample tables and log sink are global to the sound code, so each test starts
// and ends with them reset. The tests may then run in any order, sharing only the loops cached by
// madeLoops.
class GameDataMusic : public ::testing::Test {
protected:
    void SetUp() override {
        initAsyncIO();
        setSoundLogSink(collect);
        setSoundDevice(nullptr);
        resetSampleCache();
        clearSampleTables();
        // Cleared last, so that anything logged by the resets above does not count in a test that
        // searches the log.
        sLog.clear();
    }
    void TearDown() override {
        resetSampleCache();
        clearSampleTables();
        setSoundLogSink(nullptr);
        // Goes down last, mirroring SetUp, where it comes up before the sound calls.
        killAsyncIO();
    }

    static void collect(const char* text) { sLog += text; }

    // Static because collect has no object to write to: the sink is a plain function.
    static std::string sLog;
    TestFolder mFolder;
    // Must stay declared after mFolder: members are built in order, so the path exists here, and
    // they are destroyed in reverse, so the folder outlives this.
    ScopedCurrentDir mDir{mFolder.path()};
};

std::string GameDataMusic::sLog;

TEST_F(GameDataMusic, TableNamesEveryLoopOnceWithTheCodeThatPlaysIt) {
    const std::vector<SFixedName> rows = musicRows();
    std::set<std::string> names;
    for (const SFixedName& row : rows) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(row.folder, "sound") << row.name;
        EXPECT_EQ(row.archive, "") << row.name;
        // A loader reads "path: function", as in "core/world/weather.cpp: CWeather::update". The
        // part before the colon is opened below the source folder, and the part after it is
        // searched for with an opening bracket.
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.loader;
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + row.loader.substr(0, colon));
        ASSERT_FALSE(source.empty()) << row.loader;
        EXPECT_NE(source.find(row.loader.substr(colon + 2) + "("), std::string::npos) << row.loader;
        // The quotes are part of the search, so the name must stand in that source as a complete
        // string literal; a longer name that contains it does not count.
        EXPECT_NE(source.find("\"" + row.name + "\""), std::string::npos) << row.name << " in " << row.loader;
    }
    for (const char* name : {"music_splash-44.wav", "music_daembeatv2.wav", "music_butcheress-boss.wav", "rain.wav",
                             "wind-germany.wav", "wind-eerie.wav", "wind-lou.wav"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

// Decodes each MPEG loop with both the game's decoder and libmpg123. The row's length must come
// out exactly, so a decoder that left codec delay or padding in would fail on size before the
// sound is compared.
TEST_F(GameDataMusic, MpegLoopsDecodeToTheirRowLengthAsLibmpg123Does) {
    if (!mpegEncoderBuilt()) {
        GTEST_SKIP() << "built without the MPEG audio encoder";
    }
    int32_t mpegRows = 0;
    for (const SMadeLoop& made : madeLoops(true, true)) {
        ASSERT_TRUE(made.file.sample.has_value()) << made.row.name;
        const STableRow& row = *made.file.sample;
        if (row.type != 2) {
            continue;
        }
        ++mpegRows;
        EXPECT_EQ(made.file.path, "sound/" + row.name + ".mp3");
        const std::string path = mFolder.write(made.file.path, made.file.bytes);
        int32_t rate = 0;
        int32_t channels = 0;
        const std::vector<int16_t> ours = decodeOurs(path, rate, channels);
        EXPECT_EQ(rate, row.rate) << row.name;
        EXPECT_EQ(channels, row.channels) << row.name;
        // length counts frames, so a stereo row has twice as many values. Fatal, because the
        // comparison below means little between signals of different sizes.
        ASSERT_EQ(ours.size(), static_cast<size_t>(row.length) * static_cast<size_t>(row.channels)) << row.name;
        EXPECT_EQ(row.length % kMpegFrameSamples, 0) << row.name;
        const std::vector<int16_t> reference = decodeReference(path, rate, channels);
        ASSERT_EQ(reference.size(), ours.size()) << row.name;
        // 50 decibels allows the two decoders to differ by a hundred-thousandth of the signal's
        // power, so rounding may differ but not the sound.
        EXPECT_GE(signalToNoise(reference, ours), 50.0) << row.name;
    }
    // Keeps the test from passing with nothing checked if the rows stopped being MPEG.
    EXPECT_GE(mpegRows, 5) << "the music and the beds that are not made resident";
}

TEST_F(GameDataMusic, DecodedMpegIsTheRenderedLoopAndLoopsWithoutAClick) {
    if (!mpegEncoderBuilt()) {
        GTEST_SKIP() << "built without the MPEG audio encoder";
    }
    for (const SMadeLoop& made : madeLoops(true, true)) {
        const STableRow& row = *made.file.sample;
        if (row.type != 2) {
            continue;
        }
        const std::string path = mFolder.write(made.file.path, made.file.bytes);
        int32_t rate = 0;
        int32_t channels = 0;
        const std::vector<int16_t> decoded = decodeOurs(path, rate, channels);
        ASSERT_EQ(decoded.size(), static_cast<size_t>(row.length) * static_cast<size_t>(row.channels)) << row.name;
        // Renders the loop again from its recipe at the length the row gives, to have the sound
        // from before encoding. The second recipe word names the piece or bed, and the start
        // offset of a piece is turned from frames into seconds.
        SLoopBuffer loop = isMusicRow(made.row)
                               ? renderMusicPiece(recipeWord(made.row, 1), row.length,
                                                  static_cast<double>(kMpegStartDelay + kMpegBreathFrames) / kMpegRate)
                               : renderAmbientBed(recipeWord(made.row, 1), row.rate, row.length);
        // The decoded file is held against the shaped loop and not the raw render, so this must
        // come before the conversion to PCM.
        shapeLoopForMpeg(loop);
        const std::vector<int16_t> rendered = loopToPcm(loop);
        // Sample for sample where the loop says, not moved by the codec's delay. Noise keeps its
        // likeness through the codec but not its waveform.
        if (isMusicRow(made.row)) {
            // 12 decibels lets the noise reach about a sixteenth of the signal's power, far looser
            // than the 50 asked between two decoders, because here the loss of the encoding itself
            // is included.
            EXPECT_GE(signalToNoise(rendered, decoded), 12.0) << row.name;
        }
        const double aligned = correlation(rendered, decoded, 0);
        EXPECT_GE(aligned, 0.6) << row.name;
        // Tries offsets in frames, multiplied by the channel count so that left stays on left: 529
        // in stereo moves 1058 values. If any of them matched as well as no offset, the loop would
        // start at the wrong place.
        for (const int64_t delay : {kMpegStartDelay, -kMpegStartDelay, 576, 529}) {
            EXPECT_GT(aligned, correlation(rendered, decoded, delay * row.channels)) << row.name << " moved by " << delay;
        }
        expectSeamless(decoded, channels, rate, row.name);
    }
}

// Asks for no encoder, so this covers the wave path whether or not the encoder was built in. The
// game's reader gets just a name and must find the same format, length and data offset that the
// generator put in the row.
TEST_F(GameDataMusic, WithoutTheEncoderEveryLoopIsAWaveThatLoopsWithoutAClick) {
    for (const SMadeLoop& made : madeLoops(true, false)) {
        const STableRow& row = *made.file.sample;
        EXPECT_EQ(row.type, 1) << row.name;
        EXPECT_EQ(made.file.path, "sound/" + row.name + ".wav");
        mFolder.write(made.file.path, made.file.bytes);
        SfxSample sample;
        std::snprintf(sample.info.name, sizeof(sample.info.name), "%s", row.name.c_str());
        CInStreamFile file;
        ASSERT_EQ(loadSampleFile(sample, file), 1) << row.name << ": " << sLog;
        file.close();
        EXPECT_EQ(sample.info.type, 1) << row.name;
        EXPECT_EQ(sample.info.bits, 16) << row.name;
        EXPECT_EQ(sample.info.channels, row.channels) << row.name;
        EXPECT_EQ(sample.info.rate, row.rate) << row.name;
        EXPECT_EQ(sample.info.length, row.length) << row.name;
        EXPECT_EQ(sample.info.dataOffset, row.dataOffset) << row.name;
        expectSeamless(waveSamples(made.file.bytes), row.channels, row.rate, row.name);
    }
}

// Music plays without a place and may be stereo; a bed may be played at a place, so it is mono.
// Every loop loops; the beds the weather makes resident are WAV, since only PCM can be resident.
TEST_F(GameDataMusic, RowsGiveChannelsLoopingAndCaching) {
    // Both settings run because the expected type depends on them, while channels, looping and
    // caching must not change.
    for (const bool encoder : {true, false}) {
        for (const SMadeLoop& made : madeLoops(true, encoder)) {
            const STableRow& row = *made.file.sample;
            const bool resident = made.row.recipe.find("resident") != std::string::npos;
            // Drops the six characters of "sound/" from the path, leaving the row's name with the
            // extension its type calls for.
            EXPECT_EQ(row.name + (row.type == 2 ? ".mp3" : ".wav"), made.file.path.substr(6)) << row.name;
            EXPECT_EQ(row.channels, isMusicRow(made.row) ? 2 : 1) << row.name;
            EXPECT_EQ(row.loop, 1) << row.name;
            EXPECT_EQ(row.cacheControl, resident ? 0 : 2) << row.name;
            if (resident) {
                EXPECT_EQ(row.type, 1) << row.name;
            }
            // An equality of two conditions, so it checks both ways: MPEG when the encoder is
            // wanted, built and the row is not resident, and not MPEG if any of these fails.
            EXPECT_EQ(row.type == 2, encoder && mpegEncoderBuilt() && !resident) << row.name;
            EXPECT_EQ(made.file.archive, "") << row.name;
        }
    }
}

// Takes the whole route the game takes: the rows are written as a table, loaded, looked up by
// name, and the result is used to open the file. The files and the table must be on disk before
// the lookups start.
TEST_F(GameDataMusic, ReadsBackThroughTheSampleTableAndTheSampleReader) {
    std::vector<STableRow> table;
    for (const SMadeLoop& made : madeLoops(true, true)) {
        mFolder.write(made.file.path, made.file.bytes);
        table.push_back(*made.file.sample);
    }
    mFolder.write("sound/samplelist.txt", makeSampleTable(table));
    loadSampleTable("samplelist.txt");
    ASSERT_EQ(getSampleTableCount(), static_cast<int32_t>(table.size())) << sLog;
    // The count alone would not show a row that was read but complained about, so the log must
    // hold no warning either.
    EXPECT_EQ(sLog.find("WARNING"), std::string::npos) << sLog;
    for (const SMadeLoop& made : madeLoops(true, true)) {
        const STableRow& row = *made.file.sample;
        SampleInfo info;
        std::snprintf(info.name, sizeof(info.name), "%s", made.row.name.c_str());
        // Only the name is filled in beforehand; the lookup supplies the rest, which is then
        // handed to the sample reader.
        ASSERT_EQ(getSampleInfo(&info), 1) << made.row.name << ": " << sLog;
        EXPECT_EQ(info.type, row.type) << row.name;
        EXPECT_EQ(info.length, row.length) << row.name;
        EXPECT_EQ(info.loopStart[0], 0) << row.name;
        SfxSample sample;
        sample.info = info;
        CInStreamFile file;
        ASSERT_EQ(loadSampleFile(sample, file), 1) << row.name << ": " << sLog;
        file.close();
        EXPECT_EQ(sample.info.channels, row.channels) << row.name;
        EXPECT_EQ(sample.info.rate, row.rate) << row.name;
        EXPECT_EQ(sample.info.length, row.length) << row.name;
        // Done on each pass, before the sample goes out of scope, so that no decoder is left over
        // from one row to the next.
        destroySampleDecoder(sample);
        if (row.cacheControl == 0) {
            // What the weather does with its winds.
            EXPECT_EQ(touchSample(made.row.name.c_str(), 2), 1) << row.name << ": " << sLog;
        }
    }
}

// The whole pieces take long to make: their lengths come from the plan, and the longest piece
// and a resident bed are made in full to show what such a length weighs.
TEST_F(GameDataMusic, FullLoopsLastTheirTimeAndStayWellUnderAMegabyte) {
    int32_t longest = 0;
    const SFixedName* longestRow = nullptr;
    const SFixedName* residentRow = nullptr;
    // A named copy, because longestRow and residentRow point into it and are used after the loop.
    const std::vector<SFixedName> rows = musicRows();
    for (const SFixedName& row : rows) {
        const double seconds = isMusicRow(row) ? musicPieceFrames(recipeWord(row, 1), false) / 44100.0
                                               : ambientBedSeconds(false);
        EXPECT_GE(seconds, 20.0) << row.name;
        EXPECT_LE(seconds, 40.0) << row.name;
        if (isMusicRow(row) && musicPieceFrames(recipeWord(row, 1), false) > longest) {
            longest = musicPieceFrames(recipeWord(row, 1), false);
            longestRow = &row;
        }
        if (row.recipe.find("resident") != std::string::npos) {
            // The last resident row wins; one is enough to show what such a bed weighs.
            residentRow = &row;
        }
    }
    ASSERT_NE(longestRow, nullptr);
    ASSERT_NE(residentRow, nullptr);
    for (const SFixedName* row : {longestRow, residentRow}) {
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(*row, SGenOptions{}, error);
        ASSERT_EQ(files.size(), 1u) << error;
        const STableRow& sample = *files[0].sample;
        EXPECT_GE(static_cast<double>(sample.length) / sample.rate, 20.0) << row->name;
        // For a bed of 20 seconds in 16-bit mono this leaves less than 22500 frames a second, so
        // the limit also holds down the rate of the resident waves.
        EXPECT_LT(files[0].bytes.size(), 900000u) << row->name;
        if (sample.type == 2) {
            // Over 20 seconds 500000 bytes is 200 kilobits a second, and a longer piece has to
            // manage with less.
            EXPECT_LT(files[0].bytes.size(), 500000u) << row->name;
        }
    }
    for (const SMadeLoop& made : madeLoops(true, true)) {
        const STableRow& row = *made.file.sample;
        const double seconds = static_cast<double>(row.length) / row.rate;
        // The small versions used by the other tests must stay above one second, which
        // expectSeamless needs, and short enough to be made quickly.
        EXPECT_GE(seconds, 2.0) << row.name;
        EXPECT_LE(seconds, 3.0) << row.name;
    }
}

TEST_F(GameDataMusic, SameBytesEveryTime) {
    SGenOptions options;
    // The encoder option keeps its default here, while the loops compared with were made with it
    // on, so the test relies on that default giving the same files.
    options.small = true;
    for (const SMadeLoop& made : madeLoops(true, true)) {
        std::string error;
        const std::vector<SGeneratedFile> again = makeFixedName(made.row, options, error);
        ASSERT_EQ(again.size(), 1u) << error;
        // Compared inside EXPECT_TRUE so that a failure prints the row's name and not the contents
        // of two sound files.
        EXPECT_TRUE(again[0].bytes == made.file.bytes) << made.row.name;
    }
}

TEST_F(GameDataMusic, RefusesARecipeItDoesNotKnow) {
    // An unknown piece, an unknown bed, a piece marked resident, a bed with a word too many, and
    // no recipe at all. Each must give no file and an error that names the row.
    for (const char* recipe : {"music polka", "ambient snow", "music title resident", "ambient rain loud", ""}) {
        SFixedName row{"sound", "odd.wav", "", "core/world/weather.cpp: CWeather::update", EDataFamily::music, recipe};
        std::string error;
        EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty()) << recipe;
        EXPECT_NE(error.find("odd.wav"), std::string::npos) << recipe << ": " << error;
    }
}

}  // namespace

namespace {

// The acts' music rows: each act's mission plays a piece of its own, unlike the others and unlike
// the title's and the levels', and it decodes as the game plays it.
TEST_F(GameDataMusic, EachActPlaysItsOwnPieceThatDecodes) {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        // The length test comes first so that size() - 6 cannot wrap below zero. " music" is six
        // characters with its space, so a recipe must have something in front of it to match.
        const bool actMusic = row.family == EDataFamily::act && row.recipe.size() > 6 &&
                              row.recipe.compare(row.recipe.size() - 6, 6, " music") == 0;
        if (actMusic || (row.family == EDataFamily::music && (row.recipe == "music title" || row.recipe == "music level"))) {
            rows.push_back(row);
        }
    }
    // Fatal, since a missing row would leave pairs uncompared without any sign of it.
    ASSERT_EQ(rows.size(), 5u) << "the title, the level and the three acts";
    SGenOptions options;
    options.small = true;
    std::vector<std::string> bytes;
    std::vector<std::vector<int16_t>> decoded;
    for (const SFixedName& row : rows) {
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(row, options, error);
        ASSERT_EQ(files.size(), 1u) << row.name << ": " << error;
        ASSERT_TRUE(files[0].sample.has_value()) << row.name;
        const STableRow& sample = *files[0].sample;
        EXPECT_EQ(sample.channels, 2) << row.name;
        EXPECT_EQ(sample.loop, 1) << row.name;
        const std::string path = mFolder.write(files[0].path, files[0].bytes);
        std::vector<int16_t> pcm;
        if (sample.type == 2) {
            int32_t rate = 0;
            int32_t channels = 0;
            pcm = decodeOurs(path, rate, channels);
            EXPECT_EQ(rate, sample.rate) << row.name;
            EXPECT_EQ(channels, sample.channels) << row.name;
        } else {
            // Without the encoder the piece is a wave, whose samples are read straight from the
            // generated bytes; the checks that follow are the same for both kinds.
            pcm = waveSamples(files[0].bytes);
        }
        ASSERT_EQ(pcm.size(), static_cast<size_t>(sample.length) * 2u) << row.name;
        expectSeamless(pcm, 2, sample.rate, row.name);
        // The same bytes when made again.
        const std::vector<SGeneratedFile> again = makeFixedName(row, options, error);
        ASSERT_EQ(again.size(), 1u) << error;
        EXPECT_TRUE(again[0].bytes == files[0].bytes) << row.name;
        bytes.push_back(files[0].bytes);
        decoded.push_back(pcm);
    }
    // Starting b behind a compares each pair once: five pieces make ten pairs.
    for (size_t a = 0; a < rows.size(); ++a) {
        for (size_t b = a + 1; b < rows.size(); ++b) {
            EXPECT_NE(bytes[a], bytes[b]) << rows[a].name << " and " << rows[b].name;
            // Different music, not the same one moved or made louder.
            EXPECT_LT(std::fabs(correlation(decoded[a], decoded[b], 0)), 0.5) << rows[a].name << " and " << rows[b].name;
        }
    }
}

}  // namespace
