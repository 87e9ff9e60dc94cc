// Materials: loading them, their textures and applying them.
#include "engine/SMaterial.h"

#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "support/CInStream.h"
#include "support/binaryRead.h"
#include "support/fatal.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Fills a material from a text or a binary stream, compares materials, and hands their textures
// and light constants to the 3D layer for drawing. Both readers write straight into the fields and
// end the program on malformed input, so a caller that gets control back has a completely read
// material. Drawing goes through apply(), which applyBumped() extends with two more textures and
// blending.
[[noreturn]] void corrupt() {
    FATAL_ERROR("%s", "SMaterial::load - corrupt");
}

// A line holding a name in double quotes, at most 63 characters.
void readQuotedName(CInStream* const in, char* const name) {
    char line[256];
    if (in->readLine(line, sizeof(line)) < 0 || line[0] != '"') {
        corrupt();
    }
    const char* const end = std::strchr(line + 1, '"');
    // The limit leaves room for the terminator: 63 characters pass, 64 are fatal. An empty pair of
    // quotes is accepted and gives an empty name, which later counts as no texture.
    if (end == nullptr || end - (line + 1) > kTextureNameSize - 1) {
        corrupt();
    }
    const size_t length = static_cast<size_t>(end - (line + 1));
    std::memcpy(name, line + 1, length);
    name[length] = '\0';
}

bool readTextureRef(CInStream* const in, STextureRef& ref) {
    return readInt32(*in, ref.tag) && readInt32(*in, ref.index) && readName(*in, ref.name, kTextureNameSize);
}

}  // namespace

SMaterial::SMaterial() {
    clear();
}

void SMaterial::clear() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    lightConstants[0] = 1.0f;
    lightConstants[1] = 1.0f;
    lightConstants[2] = 32.0f;
}

void SMaterial::load(CInStream* const in) {
    // Zeroes rather than calling clear(), because fields the text lacks must be zero. Without a
    // "v" line the version stays 0 and only the constants, the two marks and the base name are
    // read.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    int32_t version = 0;
    if (in->peekChar() == 'v') {
        if (in->scanf("v%d\n", &version) != 1 || version < 1) {
            corrupt();
        }
        if (version > kMaterialVersion) {
            FATAL_ERROR("SMaterial::load - version %d, I can only handle up to version %d", version, kMaterialVersion);
        }
    }
    if (in->scanf("%f,%f,%f,%d,%d,", &lightConstants[0], &lightConstants[1], &lightConstants[2], &transparentPass,
                  &alphaBlend) != 5) {
        corrupt();
    }
    char line[kTextureNameSize];
    if (in->readLine(line, sizeof(line)) < 0) {
        corrupt();
    }
    const char* name = line;
    while (*name != '\0' && std::isspace(static_cast<unsigned char>(*name)) != 0) {
        ++name;
    }
    if (*name == '\0') {
        corrupt();
    }
    std::strcpy(baseTexture.name, name);
    if (version >= 1) {
        readQuotedName(in, bumpTexture.name);
    }
    // These tests follow the order in the file, not the version numbers: the gloss name, new in
    // version 3, stands before the clamp flags of version 2.
    if (version >= 3) {
        readQuotedName(in, glossTexture.name);
    }
    if (version >= 2 && in->scanf("%d\n", &clampFlags) != 1) {
        corrupt();
    }
}

void SMaterial::readBinary(CInStream* const in) {
    // The reads must keep the order of the struct's fields: 12 + 16 + 3 x 72 + 4 = 248 bytes.
    if (!readFloats(*in, lightConstants, 3) || !readInt32(*in, transparentPass) || !readInt32(*in, alphaBlend) ||
        !readInt32(*in, reserved) || !readInt32(*in, shadingMode) || !readTextureRef(in, baseTexture) ||
        !readTextureRef(in, bumpTexture) || !readTextureRef(in, glossTexture) || !readInt32(*in, clampFlags)) {
        FATAL_ERROR("%s", "SMaterial::readBinary - corrupt");
    }
    baseTexture.index = 0;
}

// Names compare without regard to case. Materials that differ only in reserved, shadingMode or a
// texture's tag or index count as equal.
bool SMaterial::operator==(const SMaterial& other) const {
    return lightConstants[0] == other.lightConstants[0] && lightConstants[1] == other.lightConstants[1] &&
           lightConstants[2] == other.lightConstants[2] && transparentPass == other.transparentPass &&
           alphaBlend == other.alphaBlend && ::strcasecmp(baseTexture.name, other.baseTexture.name) == 0 &&
           ::strcasecmp(bumpTexture.name, other.bumpTexture.name) == 0 &&
           ::strcasecmp(glossTexture.name, other.glossTexture.name) == 0 && clampFlags == other.clampFlags;
}

void SMaterial::cacheTextures() {
    selectTexture(&baseTexture, 0);
    if (bumpMapFlag != 0) {
        if (bumpTexture.name[0] != '\0') {
            selectTexture(&bumpTexture, 0);
        }
        if (glossTexture.name[0] != '\0') {
            selectTexture(&glossTexture, 0);
        }
    }
}

void SMaterial::apply() {
    selectTexture(&baseTexture, 0);
    CMini3D::setLightConstants(lightConstants[0], lightConstants[1], lightConstants[2]);
}

// Without a bump name this does the same as apply(). Otherwise the blend settings are still in
// force on return.
void SMaterial::applyBumped() {
    apply();
    if (bumpTexture.name[0] == '\0') {
        return;
    }
    selectTexture(&bumpTexture, 1);
    selectTexture(&glossTexture, 4);
    CMini3D::setAlpha(lightConstants[1]);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
}
