// Sample option files ("name.sfx" in "sound").
#include "sound/sndmain.h"

#include "support/CInStreamFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Reads the optional settings of one sample. A missing file is no error: the result is 1 and info
// stays as it came in, so the caller's values hold. When there is a file, parseSfxOptions fills
// info and its result is passed on after the close.
int32_t readSfxFile(SampleInfo& info, char* const message, const size_t messageSize) {
    if (!isValidSampleName(info.name)) {
        std::snprintf(message, messageSize, "bad sample name");
        return 0;
    }
    char name[kSampleNameSize + 8];
    std::snprintf(name, sizeof(name), "%s.sfx", info.name);
    CInStreamFile file;
    if (!file.open("sound", name, 0)) {
        return 1;
    }
    const int32_t result = parseSfxOptions(info, file, message, messageSize);
    file.close();
    return result;
}

// Tries the patterns on a line in turn and stops at the first bad line. Some values go into info
// before they are checked, so after a result of 0 info may be half changed and should not be used;
// message is written in that case alone.
int32_t parseSfxOptions(SampleInfo& info, CInStream& stream, char* const message, const size_t messageSize) {
    char line[301];
    int32_t lineNumber = 0;
    int32_t refLine = 0;
    int32_t minLine = 0;
    bool ok = true;
    while (ok && stream.readLine(line, sizeof(line)) >= 0) {
        ++lineNumber;
        // Comment, then trailing space, then leading space go, which leaves '  Loop  // all' as
        // 'Loop', the bare word that the strcasecmp below needs.
        char* const comment = std::strstr(line, "//");
        if (comment != nullptr) {
            *comment = '\0';
        }
        size_t end = std::strlen(line);
        while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1]))) {
            line[--end] = '\0';
        }
        const char* text = line;
        while (std::isspace(static_cast<unsigned char>(*text))) {
            ++text;
        }
        if (*text == '\0') {
            continue;
        }
        float f = 0.0f;
        int32_t n = 0;
        char word[16];
        // The blank in the pattern matches a run of white space or none, so 'refDist=5' and
        // 'refDist = 5' both fit. A key whose number is unreadable matches nothing and ends as a
        // parse error.
        if (std::sscanf(text, "refDist =%f", &f) == 1) {
            info.refDist = f;
            if (refLine != 0) {
                std::snprintf(message, messageSize, "Reference distance specified on line %d, then again on line %d",
                              refLine, lineNumber);
                ok = false;
            } else if (!(f >= 0.1f)) {
                std::snprintf(message, messageSize, "Reference volume distance %g is too small line %d!", double(f),
                              lineNumber);
                ok = false;
            } else {
                refLine = lineNumber;
                // The default is a quarter of the reference distance, so 40 gives 10. It is
                // skipped when a minimum was already given, and a later minDist or maxVol line
                // overrides it.
                if (minLine == 0) {
                    info.minDist = f / 4.0f;
                }
            }
        } else if (std::sscanf(text, "minDist =%f", &f) == 1) {
            info.minDist = f;
            if (minLine != 0) {
                std::snprintf(message, messageSize, "Minimum distance specified on line %d, then again on line %d",
                              minLine, lineNumber);
                ok = false;
            } else if (!(f >= 0.1f)) {
                std::snprintf(message, messageSize, "Reference volume distance %g is too small line %d!", double(f),
                              lineNumber);
                ok = false;
            } else {
                minLine = lineNumber;
            }
        } else if (std::sscanf(text, "maxDist =%f", &f) == 1) {
            info.maxDist = f;
        } else if (std::sscanf(text, "priority = %d", &n) == 1) {
            info.priority = n;
        } else if (std::sscanf(text, "maxVol =%f", &f) == 1) {
            // Another way to set the minimum distance, as refDist / maxVol: 40 with 2 gives 20. It
            // needs refDist first for the division and shares minLine with minDist, so the two
            // cannot both appear.
            if (refLine == 0) {
                std::snprintf(message, messageSize,
                              "maxVol specified on line %d without first specifying reference distance", lineNumber);
                ok = false;
            } else if (minLine != 0) {
                std::snprintf(message, messageSize, "Minimum distance specified on line %d, then again on line %d",
                              minLine, lineNumber);
                ok = false;
            } else if (!(f >= 0.001f)) {
                std::snprintf(message, messageSize, "maxVol %g is too small line %d!", double(f), lineNumber);
                ok = false;
            } else {
                minLine = lineNumber;
                info.minDist = info.refDist / f;
            }
        } else if (std::sscanf(text, "length =%d", &n) == 1) {
            // A length known beforehand must agree with the file; 0 or less stands for unknown and
            // takes any valid value.
            const int32_t known = info.length;
            info.length = n;
            if (n < 1) {
                std::snprintf(message, messageSize, "Invalid length %d line %d", n, lineNumber);
                ok = false;
            } else if (known > 0 && known != n) {
                std::snprintf(message, messageSize, "Length %d doesn't match previously known value of %d, line %d", n,
                              known, lineNumber);
                ok = false;
            }
        } else if (strcasecmp(text, "loop") == 0) {
            // While the length is still unknown, a negative one is copied here; the pass after the
            // loop replaces it with the final length.
            info.numLoopRegions = 1;
            info.loopEnd[0] = info.length;
            info.loopStart[0] = 0;
        } else if (std::sscanf(text, "cacheControl = %15s", word) == 1) {
            // A longer word than the buffer holds is no valid type either.
            const char* const rest = std::strstr(text, word) + std::strlen(word);
            const bool whole = *rest == '\0' || std::isspace(static_cast<unsigned char>(*rest));
            if (whole && strcasecmp(word, "normal") == 0) {
                // Normal entries may be evicted, static ones are passed over, and streaming ones
                // are refused by touchSample.
                info.cacheControl = 0;
            } else if (whole && strcasecmp(word, "static") == 0) {
                info.cacheControl = 1;
            } else if (whole && strcasecmp(word, "stream") == 0) {
                info.cacheControl = 2;
            } else {
                std::snprintf(message, messageSize, "Invalid cache type '%s' on line %d", word, lineNumber);
                ok = false;
            }
        } else {
            std::snprintf(message, messageSize, "Error parsing line %d: %s", lineNumber, text);
            ok = false;
        }
    }
    if (!ok) {
        return 0;
    }
    for (int32_t i = 0; i < kMaxLoopRegions; ++i) {
        if (info.loopEnd[i] < 0) {
            info.loopEnd[i] = info.length;
        }
    }
    return 1;
}
