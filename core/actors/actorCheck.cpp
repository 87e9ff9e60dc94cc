// Sanity checks of a live actor: its place, its name and its sound names.
#include "core/actors/actorCheck.h"

#include "core/actors/actor.h"
#include "support/fatal.h"

#include <cmath>
#include <cstring>

namespace {

// Stops the run with a fatal error when an actor pointer can't be relied on, and puts the caller's
// file and line in the message. The tests work outward from the pointer: null first, then
// membership among the live actors, then the fields behind it, in the order create status,
// position, rotation and name. Later tests lean on the earlier ones having ended the run, because
// the fields may be read just for a live actor. The limits here bound the position and the name
// copy used in the messages.
constexpr double kMaxActorDistance = 99999.0;
constexpr size_t kNameCopySize = 52;
// Leaves out the last of the name's 32 bytes. The rest of the copy is zeroed, so it is terminated
// even when all 31 copied bytes are non-zero.
constexpr size_t kNameCopiedBytes = 31;

// The caller's place goes with the message.
#define ACTOR_CHECK_FAILED(file, line, ...) \
    (currentSourceFile = (file), currentSourceLine = (line), fatalError(__VA_ARGS__))

// The length is worked out in double, since the square of a large float can overflow a float. The
// limit is on the distance from the origin, not on each axis: (60000, 80000, 0) is 100000 away and
// fails.
bool isFiniteDistance(const CVector& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return false;
    }
    const double x = p.x;
    const double y = p.y;
    const double z = p.z;
    return std::sqrt(x * x + y * y + z * z) <= kMaxActorDistance;
}

// Printable (space to tilde) and terminated within the name's 32 bytes.
bool isSoundName(const char* const name) {
    // An empty name passes, as the zero at index 0 returns at once. 32 printable bytes with no
    // zero run off the end and fail.
    for (int32_t i = 0; i < kActorNameSize; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == 0) {
            return true;
        }
        if (c < ' ' || c > '~') {
            return false;
        }
    }
    return false;
}

}  // namespace

void validateActor(const CBraskActor* const actor, const char* const file, const int32_t line) {
    if (actor == nullptr) {
        ACTOR_CHECK_FAILED(file, line, "NULL actor pointer detected, %s line %d", file, line);
    }
    // Destroyed or never an actor: nothing may be read through the pointer.
    if (!isLiveActor(actor)) {
        ACTOR_CHECK_FAILED(file, line,
                           "Dangling/corrupt actor pointer detected at %s line %d:\nptr = %p\nname = (unknown)\n"
                           "createStatus = (not a live actor)",
                           file, line, static_cast<const void*>(actor));
    }
    // A terminated copy, so that a corrupt name still prints.
    char name[kNameCopySize] = {};
    std::memcpy(name, actor->name, kNameCopiedBytes);
    if (actor->createStatus != CREATE_LIVE && actor->createStatus != CREATE_DORMANT) {
        ACTOR_CHECK_FAILED(file, line,
                           "Dangling/corrupt actor pointer detected at %s line %d:\nptr = %p\nname = %s\ncreateStatus = %d",
                           file, line, static_cast<const void*>(actor), name, actor->createStatus);
    }
    if (!isFiniteDistance(actor->position)) {
        ACTOR_CHECK_FAILED(file, line,
                           "Dangling/corrupt actor pointer detected at %s line %d:\nptr = %p\nname = %s\npos = %g,%g,%g",
                           file, line, static_cast<const void*>(actor), name, static_cast<double>(actor->position.x),
                           static_cast<double>(actor->position.y), static_cast<double>(actor->position.z));
    }
    if (actor->rotation.isInvalid()) {
        ACTOR_CHECK_FAILED(file, line,
                           "Dangling/corrupt actor pointer detected at %s line %d:\nptr = %p\nname = %s\n(invalid dirmat)",
                           file, line, static_cast<const void*>(actor), name);
    }
    // This message has no extra line after the name, which tells this failure from the status,
    // position and rotation ones.
    if (!isSoundName(actor->name)) {
        ACTOR_CHECK_FAILED(file, line, "Dangling/corrupt actor pointer detected at %s line %d:\nptr = %p\nname = %s",
                           file, line, static_cast<const void*>(actor), name);
    }
}
