#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"

#include <cstdint>

// The serial the actor was given at construction, never shared with another actor made since;
// 0 when the pointer is not a live actor. The pointer is not read.
uint32_t liveActorSerial(const CBraskActor* actor);

// A reference to an actor that answers null once the actor is destroyed, also when a new actor
// takes the old one's address. Kept by actors that point at others across frames.
struct SActorHandle {
    CBraskActor* actor = nullptr;
    uint32_t serial = 0;
    // A marker value (0xFF000000 and above) the handle was given; it names no actor, but a load
    // and save keep it.
    uint32_t markerCode = 0;

    SActorHandle() = default;
    SActorHandle(CBraskActor* const target) { set(target); }
    SActorHandle& operator=(CBraskActor* const target) {
        set(target);
        return *this;
    }

    // A pointer that is not a live actor (null, a marker, a freed actor) gives an empty handle;
    // a marker is remembered beside it.
    void set(CBraskActor* const target) {
        markerCode = isReservedActorRef(target) ? reservedActorCode(target) : 0;
        serial = markerCode == 0 ? liveActorSerial(target) : 0;
        actor = serial != 0 ? target : nullptr;
    }
    void clear() {
        actor = nullptr;
        serial = 0;
        markerCode = 0;
    }
    CBraskActor* get() const { return actor != nullptr && liveActorSerial(actor) == serial ? actor : nullptr; }
    // What a save writes: the live actor, the marker, or null.
    CBraskActor* saved() const { return markerCode != 0 ? reservedActorRef(markerCode) : get(); }
};

// The handle's actor as an actor reference by name; an actor that is gone saves as none, a marker
// as its code.
inline void propertyActorHandle(SActorHandle* const handle, const char* const description) {
    CBraskActor* target = handle->saved();
    propertyActorRef(&target, description);
    if (propertyLoading()) {
        handle->set(target);
    }
}
