// Mission texts: actor blocks property by property, as the game writes them.
#include "tools/mission/missionwriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace missionwriter {

namespace {

// Builds mission text in memory, from single rows up to the whole mission. The block methods
// append rows to one string and return the block, so calls can be chained. The props functions
// choose rows by version and call those methods in file order, which makes the order of the
// statements part of the format. A finished block goes through addActor, which stores its name and
// its wrapped text in the mission, and missionText then joins the stored pieces behind their
// counts.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* const format, ...) {
    // vsnprintf cuts the result at 511 characters. The callers here format one number each, which
    // stays far below that; longer text is joined with std::string instead.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string number(const float value) {
    return formatted("%g", static_cast<double>(value));
}

// A written count of zero or more wins over the real size, even when the two differ; a negative
// one asks for the real size. With three entries, -1 gives 3 and 5 gives 5.
std::string count(const int32_t written, const size_t size) {
    return std::to_string(written >= 0 ? written : static_cast<int32_t>(size)) + "\n";
}

}  // namespace

// Most labelled rows end up here. A null description leaves the row bare, while an empty one still
// writes the comment mark after the value.
CBlock& CBlock::value(const std::string& text, const char* const description) {
    mText += indent() + text;
    mText += description != nullptr ? "    // " + std::string(description) + "\n" : "\n";
    return *this;
}

CBlock& CBlock::floatValue(const float v, const char* const description) {
    return value(number(v), description);
}

CBlock& CBlock::intValue(const int32_t v, const char* const description) {
    return value(std::to_string(v), description);
}

CBlock& CBlock::boolValue(const bool v, const char* const description) {
    return value(v ? "1" : "0", description);
}

// Adds the quotes itself and copies the text unescaped, so callers pass the bare value. An empty
// value becomes a pair of quotes, not a missing row.
CBlock& CBlock::string(const std::string& v, const char* const description) {
    return value("\"" + v + "\"", description);
}

// The marker goes into the row's comment, not into the quoted value. A null description therefore
// still produces a comment holding the marker alone. The joined label is a local that lives until
// the call has copied it.
CBlock& CBlock::localized(const std::string& v, const char* const description) {
    const std::string marked = std::string(description != nullptr ? description : "") + " !LOCALIZE!";
    return string(v, marked.c_str());
}

// Joins the parts with commas and no spaces, so 4, 4 and 0.1 give 4,4,0.1 on one row.
CBlock& CBlock::vector(const float x, const float y, const float z, const char* const description) {
    return value(number(x) + "," + number(y) + "," + number(z), description);
}

// The row looks just like a vector's; what this adds is the argument order of pitch, bank,
// heading, which callers must keep.
CBlock& CBlock::euler(const float pitch, const float bank, const float heading, const char* const description) {
    return vector(pitch, bank, heading, description);
}

// The integer comes first and is written without a decimal part; baseProps passes its set index
// there.
CBlock& CBlock::location(const int32_t n, const float x, const float y, const float z, const char* const description) {
    return value(std::to_string(n) + "," + number(x) + "," + number(y) + "," + number(z), description);
}

// The w part leads, so arrays handed over by index, as in platformProps, hold w in slot 0.
CBlock& CBlock::quaternion(const float w, const float x, const float y, const float z, const char* const description) {
    return value(number(w) + "," + number(x) + "," + number(y) + "," + number(z), description);
}

// Does not go through value because the label is set off by two tabs here instead of four spaces.
// The name is quoted, and so is the (none) that stands for no actor.
CBlock& CBlock::actorRef(const std::string& name, const char* const description) {
    mText += indent() + "\"" + name + "\"";
    mText += description != nullptr ? "\t\t// " + std::string(description) + "\n" : "\n";
    return *this;
}

// Writes the code unquoted as eight lower-case hex digits, padded with zeros: 255 becomes
// 000000ff. The label uses tabs, as in actorRef.
CBlock& CBlock::reservedRef(const uint32_t code, const char* const description) {
    mText += indent() + formatted("%08x", code);
    mText += description != nullptr ? "\t\t// " + std::string(description) + "\n" : "\n";
    return *this;
}

// The depth goes up only after the brace is written, so the brace stays at the outer level and the
// rows that follow belong to the inner one. Each call needs a matching close.
CBlock& CBlock::open(const char* const description) {
    mText += indent() + "{ // " + (description != nullptr ? description : "") + "\n";
    ++mDepth;
    return *this;
}

// The depth goes down before the brace is written, which lines it up with its opener. The check
// keeps the depth from falling below zero; a surplus call still writes a brace.
CBlock& CBlock::close() {
    if (mDepth > 0) {
        --mDepth;
    }
    mText += indent() + "}\n";
    return *this;
}

// Writes the number of flags on one row and all the flags on the next, each followed by a space,
// so the flag row ends in a space too. Flags 1, 0, 1 give a row with 3 and then 1 0 1. An empty
// list gives 0 and a row without flags.
CBlock& CBlock::partStatus(const std::vector<int32_t>& shown, const char* const description,
                           const char* const textureLine) {
    open(description);
    mText += indent() + std::to_string(shown.size()) + "\n" + indent();
    for (const int32_t flag : shown) {
        mText += std::to_string(flag) + " ";
    }
    mText += "\n";
    // This row is optional and has no count or label to announce it; it comes after the flags and
    // inside the same braces.
    if (textureLine != nullptr) {
        line(textureLine);
    }
    return close();
}

// An empty list still writes the braces and a count of 0, so the group itself does not disappear.
// The count is taken from the list and cannot disagree with the rows below it.
CBlock& CBlock::clothList(const std::vector<std::string>& names, const char* const description) {
    open(description);
    mText += indent() + std::to_string(names.size()) + " // clothCount\n";
    for (const std::string& name : names) {
        mText += indent() + "\"" + name + "\"\n";
    }
    return close();
}

// Same layout as clothList, but each row holds a pair: the quoted condition, an arrow and the
// quoted action. Rules keep the order of the vector.
CBlock& CBlock::ruleList(const std::vector<std::pair<std::string, std::string>>& rules, const char* const description) {
    open(description);
    mText += indent() + std::to_string(rules.size()) + " // ruleCount\n";
    for (const auto& [condition, action] : rules) {
        mText += indent() + "\"" + condition + "\" => \"" + action + "\"\n";
    }
    return close();
}

// Copies the text as it is, without quotes or a label. Callers must supply their own quotes, as
// the motion lines do.
CBlock& CBlock::line(const std::string& text) {
    mText += indent() + text + "\n";
    return *this;
}

// The ranges overlap at their edges, so a version can carry both an old row and a newer one:
// version 6 writes fov and enabled, and version 13 writes createEvent and group. From version 14
// createEvent is gone and group remains.
void baseProps(CBlock& block, const int32_t version, const SBaseProps& props) {
    block.location(props.setIndex, props.x, props.y, props.z, "location");
    block.euler(props.pitch, props.bank, props.heading, "orient");
    if (version < 7) {
        block.floatValue(props.fov, "fov");
    }
    if (version >= 6) {
        block.intValue(props.enabled ? 1 : 0, "enabled");
    }
    if (version >= 6 && version < 11) {
        block.floatValue(props.createProb, "createProb");
    }
    if (version >= 6 && version < 14) {
        block.string(props.createEvent, "createEvent");
    }
    if (version >= 13) {
        block.string(props.group, "group");
    }
    if (version >= 8) {
        block.intValue(props.selfIlluminated, "selfIlluminated");
    }
    // The count comes from the list itself, so it matches the rows that follow; with nothing
    // attached the row holds 0 and no names come after it.
    if (version >= 10) {
        block.intValue(static_cast<int32_t>(props.attached.size()), "attachCount");
        for (const std::string& name : props.attached) {
            block.actorRef(name, "attach actor");
        }
    }
}

void weaponProps(CBlock& block, const int32_t version, const SWeaponProps& props) {
    block.string(props.modelName, "modelName");
    if (version > 2) {
        block.actorRef(props.carriedByActor, "carriedByActor");
    }
    if (version > 3) {
        block.intValue(props.weaponState, "weaponState").intValue(props.ammoCount, "ammoCount");
        block.intValue(props.ammoType, "ammoType");
    }
    // Only version 5 has this row, so versions 4 and 6 write the same set of rows.
    if (version == 5) {
        block.string(props.descriptiveName, "descriptiveName");
    }
    if (version > 6) {
        block.floatValue(props.simTimer, "simTimer");
    }
    if (version > 7) {
        block.floatValue(props.fireRate, "fireRate");
    }
    if (version > 8) {
        block.floatValue(props.minDamage, "minDamage").floatValue(props.maxDamage, "maxDamage");
    }
    if (version > 9) {
        block.intValue(props.canAttachLight, "canAttachLight");
    }
    if (version >= 11) {
        block.floatValue(props.effectiveRange, "effectiveRange");
    }
}

void gunProps(CBlock& block, const int32_t version, const int32_t gunType, const int32_t isCustomGun) {
    if (version >= 2) {
        block.intValue(gunType, "gunType").intValue(isCustomGun, "isCustomGun");
    }
}

void enemyProps(CBlock& block, const int32_t version, const SEnemyProps& props) {
    // The oldest versions are kept apart because version 3 puts hitPoints between speed and
    // poolMe, while version 4 on writes those two side by side. Version 1 adds nothing, and the
    // early return keeps the later tests out of reach.
    if (version < 4) {
        if (version >= 2) {
            block.floatValue(props.speed, "speed");
        }
        if (version >= 3) {
            block.floatValue(props.hitPoints, "hitPoints").intValue(props.poolMe, "poolMe");
        }
        return;
    }
    block.floatValue(props.speed, "speed").intValue(props.poolMe, "poolMe");
    if (version >= 5) {
        block.intValue(props.randomizeMe, "randomizeMe");
    }
    if (version >= 6) {
        block.actorRef(props.scriptVictim, "scriptVictim");
    }
    if (version >= 7) {
        block.string(props.patrolNamePattern, "patrolNamePattern");
    }
    if (version >= 8) {
        block.floatValue(props.guardDistance, "guardDistance");
    }
    if (version >= 9) {
        block.floatValue(props.victimHeight, "victimHeight");
    }
    if (version >= 10) {
        block.actorRef(props.victim, "victim");
    }
    if (version >= 11) {
        block.floatValue(props.smellDist, "smellDist");
    }
    // The persona slots follow the order in which these rows are written, not the order of the
    // maraisreq's table: courage is slot 2 here and slot 0 there. Slots 5 and 6 arrive with
    // versions 16 and 17.
    if (version >= 12) {
        block.floatValue(props.persona[0], "loquaciousness")
            .floatValue(props.persona[1], "evasiveness")
            .floatValue(props.persona[2], "courage")
            .floatValue(props.persona[3], "loyalty")
            .floatValue(props.persona[4], "marksmanship");
    }
    if (version >= 16) {
        block.floatValue(props.persona[5], "awareness");
    }
    if (version >= 17) {
        block.floatValue(props.persona[6], "perception");
    }
    // The last three persona slots are not written next to the earlier ones; ourPost stands
    // between them, and the post and patrol rows follow. All eleven rows of this chain arrive
    // together.
    if (version >= 18) {
        block.actorRef(props.ourPost, "ourPost")
            .floatValue(props.persona[7], "intelligence")
            .floatValue(props.persona[8], "aggression")
            .floatValue(props.persona[9], "valor")
            .intValue(props.postModeFlag, "postModeFlag")
            .string(props.postModeCond, "postModeCond")
            .intValue(props.holdPosFlag, "holdPosFlag")
            .string(props.holdPosCond, "holdPosCond")
            .intValue(props.largestPatrolPointIndex, "largestPatrolPointIndex")
            .intValue(props.currentPatrolPointIndex, "currentPatrolPointIndex")
            .actorRef(props.nextPatrolPoint, "nextPatrolPoint");
    }
    if (version >= 19) {
        block.intValue(props.spawnType, "spawnType");
    }
}

// Writes the three shared groups in the order base, character, enemy, all with default values. The
// versions 14, 16 and 19 are the highest that each function tests for, so each gives its newest
// layout. A particular enemy's own rows go after these, in the same block.
void defaultEnemyLines(CBlock& block) {
    baseProps(block, 14, SBaseProps{});
    characterProps(block, 16, SCharacterProps{});
    enemyProps(block, 19, SEnemyProps{});
}

void characterProps(CBlock& block, const int32_t version, const SCharacterProps& props) {
    block.floatValue(props.hitPoints, "hitPoints");
    if (version >= 2) {
        block.intValue(static_cast<int32_t>(props.hands.size()), "numCarryHands");
        // Each entry takes two rows, or four from version 11 on. Two hands at version 16 thus make
        // nine rows: the count and two groups of four.
        for (const SCarryEntry& entry : props.hands) {
            block.intValue(entry.hand, "carry hand").actorRef(entry.actor, "carry actor");
            if (version >= 11) {
                block.vector(entry.position[0], entry.position[1], entry.position[2], "carry pos")
                    .euler(entry.orient[0], entry.orient[1], entry.orient[2], "carry orient");
            }
        }
    }
    // The rows with an upper version limit here hold fixed values: talkToMeEvent, grabbedBy,
    // grabbedType, healthBarMode and descriptiveName come out the same whatever the props contain.
    // The gaps they leave in later versions do not move the other rows out of order.
    if (version >= 3 && version < 15) {
        block.string("talk", "talkToMeEvent");
    }
    if (version >= 4 && version < 16) {
        block.actorRef("(none)", "grabbedBy").intValue(0, "grabbedType");
    }
    // Written even when there is no cloth, as an empty group with a count of 0.
    if (version >= 4) {
        block.clothList(props.cloth, "clothList");
    }
    if (version >= 5) {
        block.floatValue(props.sizeScale, "sizeScale");
    }
    if (version >= 6 && version < 13) {
        block.intValue(1, "healthBarMode");
    }
    if (version >= 6 && version < 15) {
        block.localized("Someone", "descriptiveName");
    }
    if (version >= 6) {
        block.floatValue(props.maxHitPoints, "maxHitPoints");
    }
    if (version >= 7) {
        block.intValue(props.spectralFlag, "spectralFlag");
    }
    if (version >= 8) {
        block.intValue(props.invulnerableFlag, "invulnerableFlag");
    }
    if (version >= 9) {
        block.intValue(props.etheralFlag, "etheralFlag");
    }
    if (version >= 10) {
        block.actorRef(props.scriptWalkDest, "scriptWalkDest")
            .floatValue(props.scriptWalkDist, "scriptWalkDist")
            .floatValue(props.scriptRunDist, "scriptRunDist")
            .floatValue(props.scriptWalkTimer, "scriptWalkTimer")
            .intValue(props.scriptWalkState, "scriptWalkState")
            .actorRef(props.scriptDoorToOpen, "scriptDoorToOpen");
    }
    if (version >= 12) {
        block.actorRef(props.whoIsControllingMe, "whoIsControllingMe");
    }
    if (version >= 14) {
        block.intValue(props.canInfest, "canInfest");
    }
}

// Takes no version, so the motion group, the part flags and the control type are written on every
// call. The motion line goes in verbatim and has to bring its own quotes.
void heroProps(CBlock& block, const std::string& motionLine, const std::vector<int32_t>& shownParts,
               const int32_t controlType) {
    block.open("motion state").line(motionLine).close();
    block.partStatus(shownParts, "partStatus");
    block.intValue(controlType, "controlType");
}

// Matches the start of a maraisreq block before version 7, from speed to holdPosCond, but has no
// version test.
void npcProps(CBlock& block, const SNpcProps& props) {
    block.floatValue(props.speed, "speed");
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    block.intValue(props.postMode, "postMode");
    block.actorRef(props.ourPost, "ourPost");
    block.intValue(props.holdPosFlag, "holdPosFlag");
    block.string(props.holdPosCond, "holdPosCond");
}

void ammoProps(CBlock& block, const SAmmoProps& props) {
    block.string(props.modelName, "modelName").string(props.weaponClassName, "weaponClassName");
    block.intValue(props.ammoCount, "ammoCount").intValue(props.ammoType, "ammoType");
}

void barrierProps(CBlock& block, const int32_t version, const SBarrierProps& props) {
    block.vector(props.size[0], props.size[1], props.size[2], "size");
    if (version >= 2) {
        block.string(props.effectClassNameList, "effectClassNameList").intValue(props.addToPathGrid, "addToPathGrid");
    }
}

void platformProps(CBlock& block, const int32_t version, const SPlatformProps& props) {
    block.string(props.modelName, "modelName").string(props.toStartEvent, "toStartEvent");
    block.string(props.toEndEvent, "toEndEvent").string(props.stopEvent, "stopEvent");
    block.string(props.startSound, "startSound").string(props.stopSound, "stopSound");
    block.string(props.activeSound, "activeSound").string(props.courseFilename, "courseFilename");
    // With no course file the path is described by its two ends, a position and an orientation for
    // each. With one, these four rows are left out, so whether they follow can be told only from
    // the courseFilename row just written.
    if (props.courseFilename.empty()) {
        block.vector(props.startPos[0], props.startPos[1], props.startPos[2], "startPos");
        block.quaternion(props.origOrient[0], props.origOrient[1], props.origOrient[2], props.origOrient[3],
                         "origOrient");
        block.vector(props.endPos[0], props.endPos[1], props.endPos[2], "endPos");
        block.quaternion(props.endOrient[0], props.endOrient[1], props.endOrient[2], props.endOrient[3], "endOrient");
    }
    block.intValue(props.state, "state").floatValue(props.param, "param");
    block.floatValue(props.travelTimeToStart, "travelTimeToStart");
    // Versions before 7 have a single travel time, written above under the name travelTimeToStart;
    // the value for the other direction is then not written at all.
    if (version >= 7) {
        block.floatValue(props.travelTimeToEnd, "travelTimeToEnd");
    }
    block.intValue(props.groundType, "groundType");
    if (version >= 2) {
        block.intValue(props.oneShot, "oneShot");
    }
    // Rows that later versions drop get a fixed 0 or empty text here, apart from the attach list
    // below. Their ranges end at different points: this one stops at 14, pushFlag and recomputeFog
    // at 15, and the other two at 19.
    if (version >= 3 && version <= 14) {
        block.intValue(0, "blockVirtualDirectorFlag");
    }
    if (version >= 4 && version <= 19) {
        block.intValue(0, "renderInBackgroundWhenNotMovingFlag");
    }
    if (version >= 5 && version <= 19) {
        block.string("", "cameraWhileMoving");
    }
    if (version >= 6) {
        block.intValue(props.plotAsBoxInShadow, "plotAsBoxInShadow");
    }
    if (version >= 8) {
        block.floatValue(props.goalParam, "goalParam").floatValue(props.currentMovementRate, "currentMovementRate");
        // The attach list belongs to versions 8 to 13 only. From 14 on, names in props.attached
        // are left out of these rows, although the two rates before them stay.
        if (version <= 13) {
            block.intValue(static_cast<int32_t>(props.attached.size()), "attachCount");
            for (const std::string& name : props.attached) {
                block.actorRef(name, "attach actor");
            }
        }
    }
    if (version >= 9 && version <= 15) {
        block.intValue(0, "pushFlag");
    }
    if (version >= 10 && version <= 15) {
        block.intValue(0, "recomputeFog");
    }
    if (version >= 11) {
        block.intValue(props.plotInShadowFlag, "plotInShadowFlag");
    }
    if (version >= 12) {
        block.string(props.movingEvent, "movingEvent");
    }
    // Both hasLight rows carry the same label, so only their order tells slot 0 from slot 1. The
    // whole light group is written even when both are 0.
    if (version >= 13) {
        block.intValue(props.hasLight[0], "hasLight").intValue(props.hasLight[1], "hasLight");
        block.intValue(props.lightHaloFlag, "lightHaloFlag").intValue(props.lightNoShadowFlag, "lightNoShadowFlag");
        block.floatValue(props.lightZoom, "lightZoom");
        block.vector(props.lightPosOffset[0], props.lightPosOffset[1], props.lightPosOffset[2], "lightPosOffset");
        block.vector(props.lightOrientOffset[0], props.lightOrientOffset[1], props.lightOrientOffset[2],
                     "lightOrientOffset");
        block.string(props.lightTexture, "lightTexture");
    }
    if (version >= 17) {
        block.intValue(props.enableCollisionFlag, "enableCollisionFlag");
    }
    if (version >= 18) {
        block.intValue(props.goTransparentFlag, "goTransparentFlag");
    }
    if (version >= 19) {
        block.string(props.startEvent, "startEvent");
    }
    // Version 20 brings no new row and only loses the two that end at 19; this one starts with 21.
    if (version >= 21) {
        block.floatValue(props.processRadius, "processRadius");
    }
}

void railProps(CBlock& block, const int32_t version, const SRailProps& props) {
    block.intValue(props.type, "type").intValue(props.pointCount, "pointCount");
    // A negative pointLines means one row per point in pointCount, with a negative pointCount
    // taken as none. Otherwise pointLines decides, and the pointCount row above keeps its own
    // value: a count of 2 with pointLines 3 states 2 and writes three rows.
    const size_t lines = props.pointLines >= 0 ? static_cast<size_t>(props.pointLines)
                                               : static_cast<size_t>(std::max(props.pointCount, 0));
    for (size_t i = 0; i < lines; ++i) {
        // Rows beyond the given points are filled with 0,0,0, and a point with too few numbers is
        // padded: 1 and 2 become 1,2,0. Points beyond the number of rows are not written.
        const std::vector<float> p = i < props.points.size() ? props.points[i] : std::vector<float>{0.0f, 0.0f, 0.0f};
        block.vector(p.size() > 0 ? p[0] : 0.0f, p.size() > 1 ? p[1] : 0.0f, p.size() > 2 ? p[2] : 0.0f, nullptr);
    }
    if (version >= 2) {
        block.floatValue(props.friction, "friction");
    }
    if (version >= 3) {
        block.floatValue(props.spiralRadius, "spiralRadius").floatValue(props.spiralUnitHeight, "spiralUnitHeight");
        block.floatValue(props.spiralUnitCount, "spiralUnitCount").intValue(props.spiralClockwise, "spiralClockwise");
        block.floatValue(props.splineTension, "splineTension");
    }
    if (version >= 4) {
        block.intValue(props.renderMe, "renderMe");
        // The texture row depends on the flag row just before it, so a rail with renderMe 0 ends
        // there.
        if (props.renderMe != 0) {
            block.string(props.renderTexture, "renderTexture");
        }
    }
}

void conveyorProps(CBlock& block, const int32_t version, const SConveyorProps& props) {
    block.vector(props.size[0], props.size[1], props.size[2], "size");
    block.vector(props.direction[0], props.direction[1], props.direction[2], "direction");
    block.string(props.startEvent, "startEvent").string(props.stopEvent, "stopEvent").intValue(props.state, "state");
    if (version >= 2) {
        block.string(props.actorClass, "actorClass");
    }
}

void decalProps(CBlock& block, const int32_t version, const SDecalProps& props) {
    block.vector(props.size[0], props.size[1], props.size[2], "DecalSize");
    block.string(props.texture, "DecalTexture").floatValue(props.opacity, "opacity");
    if (version >= 2) {
        block.intValue(props.transparentFlag, "transparentFlag");
    }
    if (version >= 3) {
        block.intValue(props.doubleSided, "doubleSided");
    }
}

void fliesProps(CBlock& block, const int32_t version, const SFliesProps& props) {
    block.string(props.loopWavName, "loopWavName").string(props.flyTex, "flyTex").intValue(props.flyCount, "flyCount");
    if (version >= 2) {
        block.vector(props.size[0], props.size[1], props.size[2], "size");
    }
}

void frogProps(CBlock& block, const float homeRadius) {
    block.floatValue(homeRadius, "homeRadius");
}

void spinnerProps(CBlock& block, const int32_t version, const SSpinnerProps& props) {
    block.string(props.modelName, "modelName");
    // The label rpm stands for two shapes. From version 3 it is a single speed after the axis and
    // its type; before that it is one vector and no axis is written.
    if (version >= 3) {
        block.vector(props.axisOfRotation[0], props.axisOfRotation[1], props.axisOfRotation[2], "axisOfRotation");
        block.intValue(props.axisOfRotationType, "axisOfRotationType").floatValue(props.rpm, "rpm");
    } else {
        block.vector(props.rpmVector[0], props.rpmVector[1], props.rpmVector[2], "rpm");
    }
    block.string(props.loopWavName, "loopWavName").intValue(props.groundType, "groundType");
    block.intValue(props.plotInShadowFlag, "plotInShadowFlag").intValue(props.collisionFlag, "collisionFlag");
    block.intValue(props.isTransparent, "isTransparent").string(props.rotateItCondition, "rotateItCondition");
    if (version >= 2) {
        block.intValue(props.emitLight, "emitLight").string(props.spotTex, "spotTex");
        block.vector(props.spotDir[0], props.spotDir[1], props.spotDir[2], "spotDir").floatValue(props.spotFOV, "spotFOV");
    }
}

void spotLightProps(CBlock& block, const std::string& postModelName, const std::string& topModelName) {
    block.string(postModelName, "postModelName").string(topModelName, "topModelName");
}

void tankProps(CBlock& block, const STankProps& props) {
    block.string(props.hullModelName, "hullModelName").string(props.turretModelName, "turret model name");
    block.string(props.mantletModelName, "mantletModelName");
}

void templeDetailProps(CBlock& block, const std::string& modelName, const std::string& motionLine) {
    block.string(modelName, "modelName");
    block.open("motion state").line(motionLine).close();
}

// Class and name are repeated after the closing brace. These outer braces are added here and not
// by open and close, so they do not count towards the block's depth. The closing brace starts its
// own row because the block's rows end in a line break.
std::string actorBlock(const std::string& className, const std::string& name, const CBlock& lines) {
    return "{ " + className + " \"" + name + "\"\n" + lines.text() + "} " + className + " \"" + name + "\"\n";
}

// Adds the name and the text together, so both lists keep the same length and order; missionText
// writes them out in separate sections. The list of classes and their versions is not touched, so
// the caller has to fill it.
void addActor(SMission& mission, const std::string& className, const std::string& name, const CBlock& lines) {
    mission.names.emplace_back(className, name);
    mission.blocks.push_back(actorBlock(className, name, lines));
}

std::string missionText(const SMission& mission) {
    std::string text = "// mission version, actor version\n";
    text += std::to_string(mission.missionVersion) + "," + std::to_string(mission.actorFormat) + "\n";
    text += "// Root name of mission\n" + mission.rootName + "\n";
    // Sets, classes and actors each state a count that the mission may override; the entries below
    // it are written in full either way.
    text += "// setList\n" + count(mission.setCount, mission.sets.size());
    for (const std::string& set : mission.sets) {
        text += set + "\n";
    }
    text += "// actorTypeList\n" + count(mission.classCount, mission.classes.size());
    for (const auto& [name, version] : mission.classes) {
        text += name + " " + std::to_string(version) + "\n";
    }
    // The fallback size is that of the name list, which matches the blocks as long as actors are
    // added through addActor.
    text += "// actor count\n" + count(mission.actorCount, mission.names.size());
    // Only mission version 7 has this section, between the actor count and the names; other
    // versions go straight on to the names.
    if (mission.missionVersion == 7) {
        text += "// inventory\n" + std::to_string(mission.inventoryCount) + "\n";
    }
    text += "// actor name list\n";
    for (const auto& [className, name] : mission.names) {
        text += className + " \"" + name + "\"\n";
    }
    text += "// actor data list\n";
    // Each block from actorBlock already ends in a line break, so they are joined without a
    // separator.
    for (const std::string& block : mission.blocks) {
        text += block;
    }
    return text;
}

}  // namespace missionwriter
