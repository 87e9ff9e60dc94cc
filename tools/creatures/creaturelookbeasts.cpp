#include "tools/creatures/creaturelookbody.h"
namespace creaturerig::look {
std::vector<std::pair<std::string, SVec>> batPlaces() { return {}; }
void buildBat(CLookBody&) {}
std::vector<std::pair<std::string, SVec>> nestPlaces() { return {}; }
void buildNest(CLookBody&) {}
}
