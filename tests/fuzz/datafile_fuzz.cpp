// The tagged data file reader over any input: every kind of element asked for under every tag
// the corpus uses, blocks entered and left, down to the deepest nesting. A damaged file may stop
// with the reader's fatal error; nothing may fault.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/CDataFile.h"
#include "support/CInStream.h"
#include "support/CInStreamMemory.h"
#include "support/CVector.h"

namespace {

constexpr uint32_t kTags[] = {
    0x696E7473,  // "ints"
    0x666C7473,  // "flts"
    0x76656373,  // "vecs"
    0x74657874,  // "text"
    0x73747273,  // "strs"
    0x72617773,  // "raws"
    0x626C6B31,  // "blk1"
    0x626C6B32,  // "blk2"
    0x64617461,  // "data"
};

void walk(CDataFile& file, const int32_t depth) {
    for (const uint32_t tag : kTags) {
        int32_t ints[4];
        float floats[4];
        CVector vectors[2];
        char text[8];
        uint8_t raw[16];
        bool flag = false;
        file.ioInts(tag, ints, 4);
        file.ioFloats(tag, floats, 4);
        file.ioVectors(tag, vectors, 2);
        file.ioString(tag, text, static_cast<int32_t>(sizeof(text)));
        file.ioString(tag, text, 1);
        file.ioBytes(tag, raw, static_cast<int32_t>(sizeof(raw)));
        file.ioBool(tag, flag);
        if (depth < CDataFile::kMaxDepth - 1 && file.openBlock(tag) >= 0) {
            walk(file, depth + 1);
            file.closeBlock();
        }
        if (depth < CDataFile::kMaxDepth - 1 && file.openRawBlock(tag) >= 0) {
            file.getInStream()->read(raw, sizeof(raw));
            file.closeBlock();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        CDataFile file;
        if (file.openRead(&in, 0) != 0) {
            walk(file, 1);
        }
    });
    return 0;
}
