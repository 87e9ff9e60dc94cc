// The bodies of the game looks: each look's bone rest places and the pieces of its parts.
#include "tools/creatures/creaturelookbody.h"

#include "tools/creatures/soldierrig.h"

#include <algorithm>

namespace creaturerig::look {

// The index of a name in mBones is the bone number used throughout, so rest has to come in the
// same order: the root first, then the rig's bones without the root and without those it leaves
// out. The rig is held by reference and has to outlive the body.
CLookBody::CLookBody(const SCreatureRigDesc& rig, std::vector<SVec> rest) : mRig(rig), mRest(std::move(rest)) {
    mBones.push_back("Bip01");
    for (const std::string& name : rig.bones) {
        if (name != "Bip01" && std::find(rig.withoutBones.begin(), rig.withoutBones.end(), name) == rig.withoutBones.end()) {
            mBones.push_back(name);
        }
    }
}

int32_t CLookBody::bone(const std::string& name) const {
    const auto found = std::find(mBones.begin(), mBones.end(), name);
    return found != mBones.end() ? static_cast<int32_t>(found - mBones.begin()) : -1;
}

// A rest array shorter than the bone list also gives the origin. With a drawing scale of 0.5 a
// rest height of 2 is read as 4, and meshOf() brings it back to 2, so the scale has to be set
// before building, stay the same afterwards and not be zero.
SVec CLookBody::at(const std::string& name) const {
    const int32_t b = bone(name);
    return b >= 0 && b < static_cast<int32_t>(mRest.size()) ? scale(mRest[static_cast<size_t>(b)], 1.0f / mScale)
                                                           : SVec{0.0f, 0.0f, 0.0f};
}

// The -1 for a missing bone is raised to 0, the root's index, so the weight still names a real
// bone.
SSkin CLookBody::on(const std::string& name) const {
    return {{std::max(bone(name), 0), 1.0f}};
}

// mixSkins takes the share of its second skin, hence the 1 - share: mix(a, 0.7, b) passes 0.3 and
// leaves 0.7 on a.
SSkin CLookBody::mix(const std::string& a, const float share, const std::string& b) const {
    return mixSkins(on(a), on(b), 1.0f - share);
}

bool CLookBody::wants(const std::string& part) const {
    return std::find(mRig.parts.begin(), mRig.parts.end(), part) != mRig.parts.end() &&
           std::find(mRig.withoutParts.begin(), mRig.withoutParts.end(), part) == mRig.withoutParts.end();
}

// Later calls for the same part keep the first bone, even if that was the root standing in for a
// missing one. The reference stays valid while other parts are added, because a std::map does not
// move its elements.
SLookMesh& CLookBody::part(const std::string& part, const std::string& boneName) {
    if (mPartBones.find(part) == mPartBones.end()) {
        mPartBones[part] = std::max(bone(boneName), 0);
    }
    return mMeshes[part];
}

// The scaling is done on a copy, so the stored pieces stay in drawing units and a second call does
// not shrink them again. A part that was not built gives an empty mesh.
SLookMesh CLookBody::meshOf(const std::string& part) const {
    const auto found = mMeshes.find(part);
    if (found == mMeshes.end()) {
        return SLookMesh{};
    }
    SLookMesh mesh = found->second;
    for (SLookVertex& v : mesh.vertices) {
        v.p = scale(v.p, mScale);
    }
    return mesh;
}

// Here -1 means that the part was not built, while 0 may be either the root or a bone the rig
// lacks.
int32_t CLookBody::boneOfPart(const std::string& part) const {
    const auto found = mPartBones.find(part);
    return found != mPartBones.end() ? found->second : -1;
}

// A second call for the same parent replaces its child, since a bone points to one child at most.
void CLookBody::setChild(const std::string& parent, const std::string& child) {
    const int32_t p = bone(parent);
    const int32_t c = bone(child);
    if (p >= 0 && c >= 0) {
        mChildren[p] = c;
    }
}

int32_t CLookBody::childOf(const int32_t b) const {
    const auto found = mChildren.find(b);
    return found != mChildren.end() ? found->second : -1;
}

// The names are compared exactly, capitals included, so "Queen" is found and "queen" is not. A new
// look needs its branch both here and in buildBody(), or it gets places without pieces or pieces
// without places.
std::vector<std::pair<std::string, SVec>> restPlaces(const std::string& look) {
    if (std::find(soldierModelBases().begin(), soldierModelBases().end(), look) != soldierModelBases().end()) {
        return soldierPlaces();
    }
    if (look == "vampette" || look == "vamp" || look == "hedrox") {
        return vampirePlaces();
    }
    if (look == "bigbat") {
        return batPlaces();
    }
    if (look == "nest") {
        return nestPlaces();
    }
    if (look == "mauler") {
        return maulerPlaces();
    }
    if (look == "daemite") {
        return daemitePlaces();
    }
    if (look == "pure_cluster") {
        return clusterPlaces();
    }
    if (look == "mech") {
        return mechPlaces();
    }
    if (look == "mutate" || look == "mutate_2") {
        return mutatePlaces(look);
    }
    if (look == "Queen") {
        return queenPlaces();
    }
    if (look == "beliar") {
        return beliarPlaces();
    }
    if (look == "twin") {
        return twinPlaces();
    }
    if (look == "daem_war") {
        return daemWarPlaces();
    }
    if (look == "thule") {
        return thulePlaces();
    }
    if (look == "marai3") {
        return maraisreqPlaces();
    }
    if (look == "heinrich") {
        return heinrichPlaces();
    }
    // "bat" and "bigbat" are separate looks with their own places and pieces.
    if (look == "bat") {
        return tvBatPlaces();
    }
    return {};
}

// An unknown name adds nothing: the body keeps no meshes and its first flesh cell. Where several
// names share a branch, the look is passed on so that the builder can tell them apart.
void buildBody(CLookBody& body, const std::string& look) {
    if (std::find(soldierModelBases().begin(), soldierModelBases().end(), look) != soldierModelBases().end()) {
        buildSoldier(body, look);
    } else if (look == "vampette" || look == "vamp" || look == "hedrox") {
        buildVampire(body, look);
    } else if (look == "bigbat") {
        buildBat(body);
    } else if (look == "nest") {
        buildNest(body);
    } else if (look == "mauler") {
        buildMauler(body);
    } else if (look == "daemite") {
        buildDaemite(body);
    } else if (look == "pure_cluster") {
        buildCluster(body);
    } else if (look == "mech") {
        buildMech(body);
    } else if (look == "mutate" || look == "mutate_2") {
        buildMutate(body, look);
    } else if (look == "Queen") {
        buildQueen(body);
    } else if (look == "beliar") {
        buildBeliar(body);
    } else if (look == "twin") {
        buildTwin(body);
    } else if (look == "daem_war") {
        buildDaemWar(body);
    } else if (look == "thule") {
        buildThule(body);
    } else if (look == "marai3") {
        buildMaraisreq(body);
    } else if (look == "heinrich") {
        buildHeinrich(body);
    } else if (look == "bat") {
        buildTvBat(body);
    }
}

}  // namespace creaturerig::look
