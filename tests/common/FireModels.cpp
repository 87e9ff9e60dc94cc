#include "FireModels.h"

#include "HeroineGameFolder.h"
#include "TestFolder.h"
#include "core/fire.h"
#include "engine/texture.h"
#include "tools/models/modelwriter.h"

#include <string>

void writeFireModels(const TestFolder& folder) {
    modelwriter::SModelDesc model;
    model.parts.push_back({"body", 1, modelwriter::boxMesh(0.5f, "BBWHITE.RAW")});
    const std::string bytes = modelwriter::smbBinary(model);
    for (const char* name : {"newflash", "bullet", "bullettrail", "pansc_missle", "tatermasher", "dynamite"}) {
        folder.write(std::string("models/") + name + ".smb", bytes);
    }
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
