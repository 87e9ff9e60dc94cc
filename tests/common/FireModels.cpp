// The game's effect models written for tests, skinned from a stand-in picture.
#include "FireModels.h"

#include "HeroineGameFolder.h"
#include "TestFolder.h"
#include "core/effects/fire.h"
#include "engine/texture.h"
#include "tools/gamedata/effectArtModels.h"

#include <string>

void writeFireModels(const TestFolder& folder) {
    // The game's own effect models, skinned from a plain stand-in of their picture.
    for (const std::string& name : effectmodels::modelNames()) {
        folder.write("models/" + name, effectmodels::modelFile(name));
    }
    writeArtPicture(effectmodels::kSkinName);
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    // Every texture the pools select before play.
    for (const STextureRef& texture : CFire::debrisTextures) {
        if (texture.name[0] != '\0') {
            writeArtPicture(texture.name);
        }
    }
    for (const STextureRef* texture :
         {&CFire::steamTexture, &CFire::blastTexture, &CFire::blastCrackTexture, &CFire::lightningTexture}) {
        writeArtPicture(texture->name);
    }
}
