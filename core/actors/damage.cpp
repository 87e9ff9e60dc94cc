// Damage types by name, damage serials and the feed fields a hit carries.
#include "core/actors/damage.h"

#include "core/actors/actor.h"

#include <cstring>
#include <strings.h>
#include <type_traits>

namespace {

// Translates damage types between codes and names, numbers attacks, and moves feed fields through
// the byte room of a feed request. The counter here is shared by the whole program: constructing
// an SDamageInfo draws the next number from it. The finished hit then reaches its source through
// notifySource.
uint32_t gDamageSerialCounter = 0;

}  // namespace

const SDamageTypeName kDamageTypeNames[kDamageTypeNameCount] = {
    {kDamageGeneric, "generic"}, {kDamageBullet, "bullet"},           {kDamageFire, "Fire"},
    {kDamageBlade, "Blade"},     {kDamageStake, "Stake"},             {kDamageGas, "Gas"},
    {kDamageElectrocute, "electrocute"}, {kDamageExplode, "explode"}, {kDamageWater, "water"},
    {kDamageSunlight, "sunlight"},
};

int32_t findDamageType(const char* const name) {
    if (name == nullptr) {
        return -1;
    }
    for (const SDamageTypeName& entry : kDamageTypeNames) {
        if (::strcasecmp(entry.name, name) == 0) {
            return entry.code;
        }
    }
    return -1;
}

const char* damageTypeName(const int32_t code) {
    for (const SDamageTypeName& entry : kDamageTypeNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return nullptr;
}

uint32_t newDamageSerial() {
    ++gDamageSerialCounter;
    // 0xFFFFFFFF plus 1 wraps to 0, which is passed over, so the next serial is 1.
    if (gDamageSerialCounter == 0) {
        gDamageSerialCounter = 1;
    }
    return gDamageSerialCounter;
}

// The next serial is value + 1, so setting 0xFFFFFFFF makes the following call wrap.
void setDamageSerialCounter(const uint32_t value) {
    gDamageSerialCounter = value;
}

int32_t SDamageInfo::notifySource(CBraskActor* const victim) {
    if (victim == nullptr || source == nullptr) {
        return 0;
    }
    return source->damageDealt(victim, *this);
}

static_assert(std::is_trivially_copyable_v<SFeedFields>, "feed fields travel as bytes");
static_assert(sizeof(SFeedFields) <= kFeedDataSize, "feed fields must fit the record's room");

SFeedFields readFeedFields(const SFeedInfo& feed) {
    SFeedFields fields;
    std::memcpy(&fields, feed.feedData, sizeof fields);
    // This has to follow the copy, which fills accepted with whatever byte the room holds; handled
    // is the answer that counts.
    fields.accepted = feed.handled;
    return fields;
}

void writeFeedFields(SFeedInfo& feed, const SFeedFields& fields) {
    std::memcpy(feed.feedData, &fields, sizeof fields);
    feed.handled = fields.accepted;
}
