// The actor class registry, creation by class name and the class filter expressions.
#include "core/actors/actorType.h"

#include "core/actors/actor.h"
#include "support/fatal.h"

#include <cstring>

// CBraskActor's record sits in slot 0 from the start, so the first class that registers lands in
// slot 1. The table takes that record as it is, so its hash and name have to come from its own
// definition.
constinit CActorRegistry gActorRegistry{&CBraskActor::actorType};

// Every check runs before the record is written, so a rejected class never leaves a half-filled
// entry. The table keeps the address, not a copy, so a record has to live as long as the registry.
void CActorRegistry::registerType(SActorType& record, const char* const name, const ActorFactory factory,
                                  int32_t* const loadedVersion, const int32_t currentVersion,
                                  const SActorType* const parent, const int32_t size) {
    if (count >= kMaxActorTypes) {
        FATAL_ERROR("Too many actor types!");
    }
    // A cut name would hash differently from the one written in mission files.
    if (std::strlen(name) >= sizeof(record.name)) {
        FATAL_ERROR("Actor type name too long: %s", name);
    }
    const uint32_t hash = hashActorTypeName(name);
    // Look-ups compare hashes only: a second class with the same hash could never be found.
    const SActorType* const held = find(hash);
    // The hash skips letter case and punctuation, so "CMech" and "c_mech" would collide here
    // although the strings differ.
    if (held != nullptr) {
        FATAL_ERROR("Actor type %s has the same name hash as %s", name, held->name);
    }
    // memcpy copies the characters without a terminator; the zero fill provides it. The longest
    // accepted name, 39 characters, still leaves one zero byte.
    std::memset(record.name, 0, sizeof(record.name));
    std::memcpy(record.name, name, std::strlen(name));
    record.parent = parent;
    record.factory = factory;
    record.loadedVersion = loadedVersion;
    record.currentVersion = currentVersion;
    record.hash = hash;
    record.size = size;
    types[count++] = &record;
}

SActorType* CActorRegistry::find(const uint32_t hash) const {
    for (int32_t i = 0; i < count; ++i) {
        if (types[i]->hash == hash) {
            return types[i];
        }
    }
    return nullptr;
}

// Writes through every record's loadedVersion pointer, so no registered class may leave that
// pointer null.
void CActorRegistry::resetLoadedVersions() const {
    for (int32_t i = 0; i < count; ++i) {
        *types[i]->loadedVersion = types[i]->currentVersion;
    }
}

// Makes each class treat its properties as format version 1 until another number is stored.
void CActorRegistry::setLoadedVersionsToOne() const {
    for (int32_t i = 0; i < count; ++i) {
        *types[i]->loadedVersion = 1;
    }
}

void registerActorType(SActorType& record, const char* const name, const ActorFactory factory,
                       int32_t* const loadedVersion, const int32_t currentVersion, const SActorType* const parent,
                       const int32_t size) {
    gActorRegistry.registerType(record, name, factory, loadedVersion, currentVersion, parent, size);
}

const SActorType* findActorType(const char* const name) {
    return gActorRegistry.find(hashActorTypeName(name));
}

// Callers never get null back: newActorOfClass uses a non-throwing new, and its null result ends
// in the fatal error below.
CBraskActor* createActorByClassName(const char* const name) {
    const SActorType* const record = findActorType(name);
    if (record == nullptr) {
        FATAL_ERROR("Can't create actor of unknown class type: %s", name);
    }
    if (record->factory == nullptr) {
        FATAL_ERROR("Can't create instance of abstract type %s", name);
    }
    CBraskActor* const actor = record->factory();
    if (actor == nullptr) {
        FATAL_ERROR("Not enough memory to create %s", name);
    }
    return actor;
}

const char* actorClassName(const CBraskActor* const actor) {
    return actor != nullptr ? actor->getActorType()->name : "(null)";
}

// Walks from the class itself up the parent links, so a class counts as its own ancestor. A null
// record has no hash and gives false.
bool typeHasHash(const SActorType* record, const uint32_t hash) {
    for (; record != nullptr; record = record->parent) {
        if (record->hash == hash) {
            return true;
        }
    }
    return false;
}

// Only tests the class and hands back the same pointer; the template overload adds the
// dynamic_cast to the derived type.
CBraskActor* castActor(CBraskActor* const actor, const uint32_t hash) {
    return actor != nullptr && typeHasHash(actor->getActorType(), hash) ? actor : nullptr;
}

const CBraskActor* castActor(const CBraskActor* const actor, const uint32_t hash) {
    return actor != nullptr && typeHasHash(actor->getActorType(), hash) ? actor : nullptr;
}

bool isActorOfType(const CBraskActor* const actor, const uint32_t hash) {
    return castActor(actor, hash) != nullptr;
}

namespace {

bool isFilterSpace(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Recursive descent over the filter text with the running result kept per expression. Bytes
// outside ASCII letters and digits never start a name, so they end in a syntax error.
class CFilterParser {
public:
    CFilterParser(const SActorType* const tested, const char* const text) : type(tested), at(text) {}

    // False on a syntax error; else the result in value.
    bool evaluate(bool& value) {
        value = expression(0);
        return !failed;
    }

private:
    void skipSpace() {
        while (isFilterSpace(*at)) {
            ++at;
        }
    }

    // Ends at the end of the text or before a ')'.
    bool expression(const int32_t depth) {
        // Starting from false lets the first term, which has no operator before it, be ORed in
        // unchanged. Blank text therefore matches nothing.
        bool result = false;
        while (!failed) {
            skipSpace();
            if (*at == '\0' || *at == ')') {
                break;
            }
            // Terms with no operator between them are ORed, so "CMech CGlass" means the same as
            // "CMech | CGlass", and a doubled operator equals a single one. Neither binds tighter:
            // "A | B & C" is (A | B) & C, so with A true and C false the result is false.
            bool isAnd = false;
            if (*at == '&' || *at == '|') {
                isAnd = *at == '&';
                const char op = *at++;
                if (*at == op) {
                    ++at;
                }
            }
            // Evaluated before the operator is applied, even when the result is already settled,
            // because parsing the term is what moves the position past it and finds its syntax
            // errors.
            const bool value = term(depth);
            result = isAnd ? result && value : result || value;
        }
        return result;
    }

    bool term(const int32_t depth) {
        skipSpace();
        // A run of '!' is counted, not recursed into, so no length of it can exhaust the stack.
        bool negate = false;
        while (*at == '!') {
            negate = !negate;
            ++at;
            skipSpace();
        }
        bool value = false;
        if (*at == '(') {
            // Top-level terms have depth 0, so 32 nested parentheses are accepted and the 33rd is
            // refused before it can recurse.
            if (depth >= kMaxFilterDepth) {
                return fail();
            }
            ++at;
            value = expression(depth + 1);
            // Without a failure the inner expression stops only at ')' or at the end of the text,
            // so anything but ')' here is an unclosed group.
            if (failed || *at != ')') {
                return fail();
            }
            ++at;
        } else if (isActorNameChar(*at)) {
            // Steps the same hash as hashActorTypeName, but the name ends at the first other
            // character: "C_Mech" reads as "C" and then fails on the underscore. An unknown name
            // is no error, just false.
            uint32_t hash = 0;
            while (isActorNameChar(*at)) {
                hash = addActorNameChar(hash, *at++);
            }
            value = typeHasHash(type, hash);
        } else {
            return fail();
        }
        // Acts as exclusive or: the value is flipped only after an odd number of '!'.
        return value != negate;
    }

    // The flag is never cleared, so it ends the loops of all enclosing expressions; the false
    // returned with it is discarded by evaluate.
    bool fail() {
        failed = true;
        return false;
    }

    const SActorType* const type;
    // The next unread character. It moves only past a character already seen to be non-zero, so it
    // never passes the terminator.
    const char* at;
    bool failed = false;
};

}  // namespace

bool typeMatchesFilter(const SActorType* const record, const char* const filter) {
    if (filter == nullptr) {
        return false;
    }
    CFilterParser parser(record, filter);
    bool value = false;
    // A syntax error gives false whatever was computed before it, so a leading '!' cannot turn
    // broken text into a match.
    return parser.evaluate(value) && value;
}

bool actorIsA(const CBraskActor* const actor, const char* const filter) {
    // A null actor is refused here because a null record would satisfy a negated filter such as
    // "!CMech".
    if (actor == nullptr || filter == nullptr) {
        return false;
    }
    return typeMatchesFilter(actor->getActorType(), filter);
}

void resetLoadedVersions() {
    gActorRegistry.resetLoadedVersions();
}

void setLoadedVersionsToOne() {
    gActorRegistry.setLoadedVersionsToOne();
}
