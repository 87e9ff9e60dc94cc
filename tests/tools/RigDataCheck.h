#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSkeleton;
class CDeformableModel;

// A creature's skeleton and model read from the bytes the game data writes, and the questions a
// class asks of them: which states have no motion, which motions hold the rest pose, where the
// motions' ends lead the desired state, which signals fire when, and how far a strike reaches.
// The motions are followed as the motion controller plays them: a motion's end takes its end
// transition (adopting the new motion's state when it says so); a desired state other than the
// current motion's is then jumped to by the current motion's transition to it.
namespace rigdata {

struct SSignal {
    int32_t frame = 0;
    int32_t signal = 0;
};

class CRigDataCheck {
public:
    CRigDataCheck();
    ~CRigDataCheck();
    CRigDataCheck(const CRigDataCheck&) = delete;
    CRigDataCheck& operator=(const CRigDataCheck&) = delete;

    // The skeleton's ".skb" and the model's ".bfm" bytes; false with the reason in error.
    bool read(const std::string& skeletonBytes, const std::string& modelBytes, std::string& error);
    // The files an act mission ships for the creature of the model base ("daemite", "vamp").
    bool readActCreature(const std::string& base, std::string& error);
    // The same creature's files as a game folder holds them ("data/*.skb", "models/*.bfm").
    bool readGameFolder(const std::string& folder, const std::string& base, std::string& error);

    int32_t stateCount() const;
    // The motion a state's transition plays (the first motion showing the state); -1 none.
    int32_t motionOfState(int32_t state) const;

    std::vector<int32_t> statesWithoutMotion() const;
    // Of the states, those whose motion keeps every bone in its rest pose and the root in place.
    std::vector<int32_t> frozen(const std::vector<int32_t>& states) const;
    // Of the states, those whose played motions never make one of the targets the desired state
    // (they loop, or lead back into themselves).
    std::vector<int32_t> notHandingOver(const std::vector<int32_t>& states, const std::vector<int32_t>& targets) const;
    // Of the states, those not held: their motion's end or a transition leads outside the states.
    std::vector<int32_t> notHeld(const std::vector<int32_t>& states) const;
    std::vector<SSignal> signals(int32_t state) const;
    // The furthest point ahead (+z, the way the root's strides go) of a sphere on the bone while
    // the motion's phase position lies in from..to, with the root's travel since the start; a
    // large negative value when no frame lies in the window or the bone is missing.
    float strikeReach(int32_t state, const std::string& bone, float radius, float from, float to) const;
    // The root's travel ahead over the state's whole motion.
    float travel(int32_t state) const;

private:
    std::unique_ptr<CSkeleton> mSkeleton;
    std::unique_ptr<CDeformableModel> mModel;
};

// "3 4 7" for the list, to print figures and failures.
std::string listText(const std::vector<int32_t>& states);
// The states from..to.
std::vector<int32_t> range(int32_t from, int32_t to);

}  // namespace rigdata
