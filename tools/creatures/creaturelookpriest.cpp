#include "tools/creatures/creaturelookbody.h"

namespace creaturerig::look {

std::vector<std::pair<std::string, SVec>> thulePlaces() { return {}; }
void buildThule(CLookBody&) {}

}  // namespace creaturerig::look
