#pragma once
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/creaturelookmesh.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The bodies of the game looks: each look's bone rest places and the pieces of its parts.
namespace creaturerig::look {

// A looked rig being built: its bones at their rest places and the pieces added to each part.
class CLookBody {
public:
    CLookBody(const SCreatureRigDesc& rig, std::vector<SVec> rest);

    // The bone's index, or -1 when the rig lacks it.
    int32_t bone(const std::string& name) const;
    bool hasBone(const std::string& name) const { return bone(name) >= 0; }
    // The bone's rest place (the origin for a missing bone).
    SVec at(const std::string& name) const;
    // All on one bone (the root for a missing bone); two bones mixed (the first's share given).
    SSkin on(const std::string& name) const;
    SSkin mix(const std::string& a, float share, const std::string& b) const;

    // Whether the rig has the part.
    bool wants(const std::string& part) const;
    // The part's mesh, the part taking the bone the first time (a rig without the part gets a
    // mesh nobody reads).
    SLookMesh& part(const std::string& part, const std::string& boneName);
    SLookMesh meshOf(const std::string& part) const;
    int32_t boneOfPart(const std::string& part) const;

    // Bone directions for the bone simulation: the child a bone points to.
    void setChild(const std::string& parent, const std::string& child);
    int32_t childOf(int32_t bone) const;

    // A look drawn at a fraction of its size: at() gives the rest places divided by the scale, and
    // meshOf() the pieces multiplied by it.
    void setDrawingScale(float scale) { mScale = scale; }

    // The cell a part the look does not shape is drawn with.
    ELookCell fleshCell() const { return mFlesh; }
    void setFleshCell(const ELookCell cell) { mFlesh = cell; }

private:
    const SCreatureRigDesc& mRig;
    std::vector<std::string> mBones;
    std::vector<SVec> mRest;
    std::map<std::string, SLookMesh> mMeshes;
    std::map<std::string, int32_t> mPartBones;
    std::map<int32_t, int32_t> mChildren;
    ELookCell mFlesh = ELookCell::skin;
    float mScale = 1.0f;
};

// The rest places the look gives bones (model space, facing +z, left along -x, feet on y = 0).
std::vector<std::pair<std::string, SVec>> restPlaces(const std::string& look);

// Adds the look's pieces to the body.
void buildBody(CLookBody& body, const std::string& look);

// Each family of looks.
std::vector<std::pair<std::string, SVec>> soldierPlaces();
void buildSoldier(CLookBody& body, const std::string& look);
std::vector<std::pair<std::string, SVec>> vampirePlaces();
void buildVampire(CLookBody& body, const std::string& look);
std::vector<std::pair<std::string, SVec>> batPlaces();
void buildBat(CLookBody& body);
std::vector<std::pair<std::string, SVec>> nestPlaces();
void buildNest(CLookBody& body);
std::vector<std::pair<std::string, SVec>> maulerPlaces();
void buildMauler(CLookBody& body);
std::vector<std::pair<std::string, SVec>> daemitePlaces();
void buildDaemite(CLookBody& body);
std::vector<std::pair<std::string, SVec>> clusterPlaces();
void buildCluster(CLookBody& body);
std::vector<std::pair<std::string, SVec>> mechPlaces();
void buildMech(CLookBody& body);
std::vector<std::pair<std::string, SVec>> mutatePlaces(const std::string& look);
void buildMutate(CLookBody& body, const std::string& look);
std::vector<std::pair<std::string, SVec>> queenPlaces();
void buildQueen(CLookBody& body);
// The bones of the queen's look that the rig's keys leave out, moved with the ones it keys.
void placeQueenKeys(SCreatureRigDesc& rig);
// The mutate's strike keys re-expressed from the looked rest places: the whole hand reaches each
// point the rig keys it at in the model's space.
void placeMutateStrikes(SCreatureRigDesc& rig);
std::vector<std::pair<std::string, SVec>> beliarPlaces();
void buildBeliar(CLookBody& body);
std::vector<std::pair<std::string, SVec>> twinPlaces();
void buildTwin(CLookBody& body);
std::vector<std::pair<std::string, SVec>> daemWarPlaces();
void buildDaemWar(CLookBody& body);
std::vector<std::pair<std::string, SVec>> thulePlaces();
void buildThule(CLookBody& body);
std::vector<std::pair<std::string, SVec>> maraisreqPlaces();
void buildMaraisreq(CLookBody& body);
std::vector<std::pair<std::string, SVec>> heinrichPlaces();
void buildHeinrich(CLookBody& body);
// Heinrich stands guarded: his fists and feet rest by his body and his blows carry them out to the
// rig's reach points over their strike frames.
void placeHeinrichReaches(SCreatureRigDesc& rig);
std::vector<std::pair<std::string, SVec>> tvBatPlaces();
void buildTvBat(CLookBody& body);
// The bat's flap keys, which name the wings' places, as moves from the looked rest.
void placeTvBatKeys(SCreatureRigDesc& rig);

}  // namespace creaturerig::look
