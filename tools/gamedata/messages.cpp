#include "tools/gamedata/messages.h"

std::vector<SGeneratedFile> makeMessages(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    error = "no maker yet for " + row.name;
    return {};
}
