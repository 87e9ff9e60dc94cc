// Levers: animated switches, linked levers and their events.
#include "core/props/lever.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"

#include <algorithm>

// Keeps a lever's position as one number, param, and turns changes of it into commands, a sound
// and matching moves of linked levers. setParam jumps to a value at once, while process walks
// param toward moveToPct as long as moving is set; both hand the new value to passToLinkedLevers,
// which calls setParam on the neighbours. That recursion ends because a lever already at the value
// returns immediately, so param has to be stored before the links are told. setup fetches the
// model that render poses.
SActorType CLever::actorType;
int32_t CLever::loadedVersion = CLever::kVersion;

namespace {

const SActorTypeRegistrar registerLever(CLever::actorType, "CLever", newActorOfClass<CLever>, &CLever::loadedVersion,
                                        CLever::kVersion, &CBraskActor::actorType, sizeof(CLever));

constexpr const char* kDefaultLeverModel = "question.smf";
// A momentary lever runs its commands on arriving this near an end.
constexpr float kNearOff = 0.1f;
constexpr float kNearOn = 0.9f;

// A position outside 0..1 would pose the model outside its frames; NaN counts as 0.
float clampParam(const float value) {
    // The comparison is false for NaN, which is how NaN becomes 0; 1.7 gives 1 and -0.2 gives 0.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

bool leftAnEnd(const float from, const float to) {
    // 0 to 0.3 and 1 to 0 count as leaving; 0.3 to 0.6 and 0 to 0 do not.
    return (to > 0.0f && from <= 0.0f) || (to < 1.0f && from >= 1.0f);
}

}  // namespace

CLever::CLever() {
    model.setName(kDefaultLeverModel);
}

void CLever::setup() {
    CBraskActor::setup();
    model.preCache();
    // The box comes from the model's bounds, so the model has to be fetched first.
    setBoxFromModel(*this, model);
}

bool CLever::isBeingApplied(const float value) const {
    for (int32_t i = 0; i < applyDepth; ++i) {
        if (applying[i] == value) {
            return true;
        }
    }
    return false;
}

void CLever::setParam(const float requested, const bool quiet) {
    const float value = clampParam(requested);
    if (param == value) {
        return;
    }
    // A command text that sets this lever again must not start the same change over.
    if (isBeingApplied(value) || applyDepth >= kMaxApplyDepth) {
        // If onEvent sets this lever to 0 and offEvent sets it to 1, a call for 1 nests a call for
        // 0, whose own nested call for 1 finds that value in applying and stops here. The depth
        // test also keeps the write to applying inside the array.
        return;
    }
    const float old = param;
    // Stored before the commands run, so a command text that acts on this lever meets the new
    // value.
    param = value;
    applying[applyDepth++] = value;
    if (gMission.editMode == 0) {
        if (value <= 0.0f && old > 0.0f) {
            gEventList->runCommands(offEvent);
        } else if (value >= 1.0f && old < 1.0f) {
            gEventList->runCommands(onEvent);
        }
    }
    if (!quiet && leftAnEnd(old, value)) {
        playSound(sound);
    }
    passToLinkedLevers(value, quiet);
    --applyDepth;
}

void CLever::passToLinkedLevers(const float value, const bool quiet) {
    CLever* const linked = castActor<CLever>(linkedLever.get());
    if (linked != nullptr) {
        linked->setParam(value, quiet);
    }
    for (int32_t i = 0; i < std::clamp(gSet->actorCount, 0, kMaxSetActors); ++i) {
        CLever* const other = castActor<CLever>(gSet->actors[i]);
        // A link is held by one lever only, so levers that point here have to be searched for.
        if (other != nullptr && other != this && other->linkedLever.get() == this) {
            other->setParam(value, quiet);
        }
    }
}

void CLever::process(const float step) {
    if (moving != 0) {
        const float old = param;
        // A target equal to param takes this branch too: the step goes below it, is pulled back,
        // and the move ends.
        if (moveToPct <= param) {
            param -= kMoveRate * step;
            if (param < moveToPct) {
                param = moveToPct;
                moving = 0;
                // Tested on arrival only, so a move that ends at 0.5 runs no commands and one that
                // ends at 0.05 runs offEvent.
                if (momentaryFlag != 0 && param < kNearOff) {
                    gEventList->runCommands(offEvent);
                }
            }
        } else {
            param += kMoveRate * step;
            if (param > moveToPct) {
                param = moveToPct;
                moving = 0;
                if (momentaryFlag != 0 && param > kNearOn) {
                    gEventList->runCommands(onEvent);
                }
            }
        }
        param = clampParam(param);
        if (leftAnEnd(old, param)) {
            playSound(sound);
        }
        // Followers receive every intermediate value through setParam, so their own commands run
        // when they reach exactly 0 or 1.
        passToLinkedLevers(param, false);
    }
    if (momentaryFlag == 0) {
        if (param < kNearOff && offEvent[0] != '\0') {
            gEventList->runCommands(offEvent);
        }
        if (param > kNearOn) {
            gEventList->runCommands(onEvent);
        }
    }
}

int32_t CLever::render() {
    // Not set up yet (its model is not fetched): nothing to draw.
    if (model.modelPtr == nullptr || (gSet->isRenderingToTexture() != 0 && renderInShadowFlag == 0)) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        const C3DModel* const loaded = model.getModelPtr();
        if (loaded->partCount > 0) {
            const int32_t frames = loaded->parts[0]->frameCount;
            // Position 0 is the first frame and 1 the last: with 11 frames, 0.25 gives frame 2.5.
            // A mesh without frames is drawn at 0.
            const float frame = frames > 0 ? static_cast<float>(frames - 1) * clampParam(param) : 0.0f;
            model.render(frame);
        }
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

bool CLever::hitTest(CCollisionInfo& query) {
    return enableCollision != 0 && hitTestBox(query);
}

void CLever::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CLever class version", "CLever");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyInt(&leverType, "leverType");
    propertyFloat(&param, "param");
    propertyString(onEvent, sizeof(onEvent), "onEvent");
    propertyString(offEvent, sizeof(offEvent), "offEvent");
    propertyString(sound, sizeof(sound), "sound");
    // Fields of later versions are skipped for older files and keep the values they had.
    if (version > 1) {
        propertyInt(&momentaryFlag, "momentaryFlag");
    }
    if (version > 2) {
        propertyActorHandle(&linkedLever, "linkedLever");
    }
    if (version > 3) {
        propertyInt(&endVertexIndex, "endVertexIndex");
    }
    if (version > 4) {
        propertyInt(&moving, "moving");
        propertyFloat(&moveToPct, "moveToPct");
    }
    if (version > 5) {
        propertyRuleList(&rules, "rules");
    }
    if (version > 6) {
        propertyInt(&allowedSides, "allowedSides");
    }
    if (version > 7) {
        propertyInt(&enableCollision, "enableCollision");
    }
    if (version >= 9) {
        propertyInt(&renderInShadowFlag, "renderInShadowFlag");
    }
    if (propertyLoading()) {
        // Brings loaded positions into the range that the end tests and the pose rely on.
        param = clampParam(param);
        moveToPct = clampParam(moveToPct);
    }
}
