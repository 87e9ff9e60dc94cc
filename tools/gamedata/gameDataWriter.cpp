#include "tools/gamedata/gameDataWriter.h"

bool writeGameData(const std::string& /*gameFolder*/, const SGenOptions& /*options*/, SGameDataReport& /*report*/,
                   std::string& /*error*/) {
    return true;
}
