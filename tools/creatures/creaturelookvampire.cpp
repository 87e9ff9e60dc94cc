#include "tools/creatures/creaturelookbody.h"
namespace creaturerig::look {
std::vector<std::pair<std::string, SVec>> vampirePlaces() { return {}; }
void buildVampire(CLookBody&, const std::string&) {}
}
