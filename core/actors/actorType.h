#pragma once
#include <cstdint>
#include <new>

class CBraskActor;

using ActorFactory = CBraskActor* (*)();

constexpr int32_t kActorTypeNameSize = 40;
constexpr int32_t kMaxActorTypes = 200;
// Parentheses in a class filter nest no deeper than this; deeper text is a syntax error.
constexpr int32_t kMaxFilterDepth = 32;

// The registry record of one actor class.
struct SActorType {
    char name[kActorTypeNameSize];
    // The base class's record; null only for CBraskActor.
    const SActorType* parent;
    // Null for an abstract class.
    ActorFactory factory;
    // The format version of the properties being read.
    int32_t* loadedVersion;
    int32_t currentVersion;
    uint32_t hash;
    // 0 for an abstract class.
    int32_t size;
};

constexpr bool isActorNameChar(const char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One step of the name hash for a letter or digit.
constexpr uint32_t addActorNameChar(const uint32_t h, const char c) {
    const uint32_t lower = static_cast<uint32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ((h << 7) | (h >> 25)) + lower * 0x20001u;
}

// Letters and digits only, lower-cased: letter case and other characters do not change it.
constexpr uint32_t hashActorTypeName(const char* name) {
    uint32_t h = 0;
    for (; *name != '\0'; ++name) {
        if (isActorNameChar(*name)) {
            h = addActorNameChar(h, *name);
        }
    }
    return h;
}

// A fixed table of class records. Constant-initialised, so classes may register from any static
// initialiser in any order.
class CActorRegistry {
public:
    constexpr CActorRegistry() = default;
    // A registry holding one record from the start.
    constexpr explicit CActorRegistry(SActorType* first) : types{first}, count(1) {}

    // Fills the record and appends it; a 201st record or a hash already held is fatal.
    void registerType(SActorType& record, const char* name, ActorFactory factory, int32_t* loadedVersion,
                      int32_t currentVersion, const SActorType* parent, int32_t size);
    // The first record with the hash, or null.
    SActorType* find(uint32_t hash) const;
    int32_t getCount() const { return count; }
    SActorType* getType(const int32_t index) const { return types[index]; }
    void resetLoadedVersions() const;
    void setLoadedVersionsToOne() const;

private:
    SActorType* types[kMaxActorTypes] = {};
    int32_t count = 0;
};

// The program's registry; CBraskActor's record is its first entry before anything registers.
extern CActorRegistry gActorRegistry;

void registerActorType(SActorType& record, const char* name, ActorFactory factory, int32_t* loadedVersion,
                       int32_t currentVersion, const SActorType* parent, int32_t size);
const SActorType* findActorType(const char* name);
// Fatal for an unknown name, an abstract class and a failed allocation.
CBraskActor* createActorByClassName(const char* name);
// "(null)" for a null actor.
const char* actorClassName(const CBraskActor* actor);
// The actor when its class or an ancestor has the hash; null otherwise and for a null actor.
CBraskActor* castActor(CBraskActor* actor, uint32_t hash);
const CBraskActor* castActor(const CBraskActor* actor, uint32_t hash);
bool isActorOfType(const CBraskActor* actor, uint32_t hash);
bool typeHasHash(const SActorType* record, uint32_t hash);
// Class-filter expressions, evaluated strictly left to right; a syntax error is false.
bool actorIsA(const CBraskActor* actor, const char* filter);
bool typeMatchesFilter(const SActorType* record, const char* filter);
void resetLoadedVersions();
void setLoadedVersionsToOne();

// The class name decides, as for castActor by hash; an object that only carries the name without
// being a T is not one.
template <class T>
T* castActor(CBraskActor* const actor) {
    return castActor(actor, T::actorType.hash) != nullptr ? dynamic_cast<T*>(actor) : nullptr;
}

template <class T>
CBraskActor* newActorOfClass() {
    return new (std::nothrow) T();
}

// Registers a class from a static initialiser: one object per class, beside its record.
struct SActorTypeRegistrar {
    SActorTypeRegistrar(SActorType& record, const char* name, ActorFactory factory, int32_t* loadedVersion,
                        int32_t currentVersion, const SActorType* parent, int32_t size) {
        registerActorType(record, name, factory, loadedVersion, currentVersion, parent, size);
    }
};
