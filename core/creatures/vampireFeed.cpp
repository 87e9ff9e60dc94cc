#include "core/actors/damage.h"
#include "core/creatures/vampire.h"

// Stand-in until the feeding is written.
void CVampire::feedOnMe(SFeedInfo& feed) {
    CEnemy::feedOnMe(feed);
}
