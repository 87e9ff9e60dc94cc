#pragma once
#include "core/world/setcolid.h"
#include "engine/scratch.h"

#include <cstdint>
#include <new>

// A collision query on the scratch stack for the length of one operation, given back on every
// path out. Built in place, so it is a real object with its defaults.
class CScratchQuery {
public:
    CScratchQuery() : query(new (pushScratchMemory(kSize)) CCollisionInfo()) {}
    ~CScratchQuery() {
        query->~CCollisionInfo();
        popScratchMemory(kSize);
    }
    CScratchQuery(const CScratchQuery&) = delete;
    CScratchQuery& operator=(const CScratchQuery&) = delete;

    CCollisionInfo* operator->() const { return query; }
    CCollisionInfo& operator*() const { return *query; }
    void reset() { *query = CCollisionInfo(); }

private:
    static constexpr int64_t kSize = static_cast<int64_t>(sizeof(CCollisionInfo));
    CCollisionInfo* const query;
};
