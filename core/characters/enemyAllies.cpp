// Enemies working together: gathering allies, counting them on a victim, and patrol points.
#include "core/characters/enemy.h"

#include "core/creatures/creature.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

// Gathering reaches 120, but checkAllies still asks listed allies out to 200, so one that has
// walked off since the last gathering goes on answering until it passes that range.
constexpr float kGatherRadius = 120.0f;
constexpr float kCallRange = 60.0f;
constexpr float kAskRange = 200.0f;
// Stands in for the distance to the victim when there is none, so that no ally ever counts as
// farther off than the victim.
constexpr float kNoDistance = 1e20f;
constexpr int32_t kPurposeCount = 19;
constexpr int32_t kSoldierHurtResponse = 10;
constexpr int32_t kSoldierPanicResponse = 16;
constexpr int32_t kMaxPointTries = 5;

const uint32_t kThuleHash = hashActorTypeName("CThule");

// The class filter of the gathering under way; the set's query takes a plain function.
const char* gGatherFilter = "";

bool matchesGatherFilter(const CBraskActor* const actor) {
    return actorIsA(actor, gGatherFilter);
}

// Covers three of the voice handles; extraSoundHandle is left out because purpose 18 of
// checkAllies asks for it separately.
bool isAnyPlaying(const CEnemy& ally) {
    return gSound.isPlaying(ally.voiceHandle) || gSound.isPlaying(ally.urgentSpeechHandle) ||
           gSound.isPlaying(ally.ambientSpeechHandle);
}

}  // namespace

// Rebuilds the list from nothing on each call, so allies that died, left or no longer match the
// filter drop out. The list holds plain pointers and owns none of them.
void CEnemy::gatherAllies(const char* const classFilter) {
    for (CEnemy*& ally : allies) {
        ally = nullptr;
    }
    CBraskActor* found[kMaxAllies];
    // Must be set before the query, which calls matchesGatherFilter while it runs. Only the
    // pointer is kept, and each gathering replaces it before it is read again.
    gGatherFilter = classFilter != nullptr ? classFilter : "";
    const int32_t count = gSet->findActorsInSphere(position, kGatherRadius, found, kMaxAllies, matchesGatherFilter);
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        CEnemy* const ally = castActor<CEnemy>(found[i]);
        // The sphere is centred on this enemy, so the query can find it too. Writing at stored
        // instead of i leaves no gap: ally, self, ally fills slots 0 and 1. Readers stop at the
        // first null, so a gap would hide the allies after it.
        if (ally != nullptr && ally != this) {
            allies[stored++] = ally;
        }
    }
}

// Works on the list gatherAllies left, in a single pass. Depending on the purpose it counts
// allies, returns at the first ally that settles the question, or changes the allies themselves.
// Whatever the purpose, a shouting enemy also passes its alarm on, so even a plain question can
// alter allies.
int32_t CEnemy::checkAllies(const int32_t purpose, const char*) {
    CCharacter* const victim = victimInfo.victim;
    // Without a victim the reference point is the enemy's own position.
    const CVector& r = victim != nullptr ? victim->position : position;
    const float d = victim != nullptr ? (victim->position - position).length() : kNoDistance;
    int32_t count = 0;
    bool answered = false;

    for (CEnemy* const ally : allies) {
        if (ally == nullptr) {
            break;
        }
        const float h = horizontalDistance(ally->position, position);
        // Runs before the range check and the purpose. Allies without a victim have their alert
        // timer restarted at any distance, but only those nearer than 60 hear the shout and take
        // over the victim. One that got a victim here is passed over by later calls while it keeps
        // it.
        if (alertInfo.shoutState == 1 && ally->victimInfo.victim == nullptr) {
            if (h < kCallRange) {
                ally->alertInfo.heardState = 1;
                ally->alertInfo.point = position;
                ally->alertInfo.heardTimer = randomFloat(0.5f, 2.0f);
                ally->victimInfo.victim = victim;
            }
            ally->alertTimer = randomFloat(10.0f, 30.0f);
        }
        if (h > kAskRange) {
            continue;
        }
        const bool alive = ally->deathState() == 0;
        const float dy = std::fabs(ally->position.y - position.y);
        CVector local;
        // Brings the offset into this enemy's own frame, so that purposes 3 and 4 can test x as
        // sideways offset and the sign of z, whichever way the enemy is turned.
        rotation.transformTransposed(local, ally->position - position);

        switch (purpose) {
            case 0:
                count += alive ? 1 : 0;
                break;
            case 1:
                count += h <= kCallRange && isAnyPlaying(*ally) ? 1 : 0;
                break;
            // Counts allies in sight that are dead or in their class's motion range. With the
            // default perception of 0.5 and guardDistance of 100 the reach is 50.
            case 2:
                if ((!alive || ally->inClassMotionRange()) && h <= perception * guardDistance && dy <= 6.0f &&
                    canSee(ally, 360.0f)) {
                    ++count;
                }
                break;
            case 3:
                if (alive && dy <= 6.0f && local.z < 0.0f && std::fabs(local.x) < 5.0f &&
                    ally->victimInfo.victim == victim) {
                    return 1;
                }
                break;
            case 4:
                if (alive) {
                    // The first living ally in range that is farther away than the victim ends the
                    // question with 0; one that is nearer and lies in the narrow strip decides it
                    // by its own state.
                    if (h > d) {
                        return 0;
                    }
                    if (dy <= 6.0f && local.z > 0.0f && std::fabs(local.x) < 2.5f) {
                        return ally->aiWordB == 1 || ally->inClassMotionRange() ? 0 : 1;
                    }
                }
                break;
            case 5:
                if (alive && dy <= 15.0f) {
                    if (horizontalDistance(ally->position, r) > d &&
                        distanceSquared(ally->position, CVector{0.0f, 0.0f, 0.0f}) <
                            distanceSquared(rememberedPoint, CVector{0.0f, 0.0f, 0.0f})) {
                        rememberedPoint = ally->position;
                    }
                    if (rememberedPoint.x < 9999.9f) {
                        return 1;
                    }
                }
                break;
            case 7:
                // The limit of 400 is a squared distance: the ally must be within 20 of the
                // victim.
                if (alive && !ally->inClassMotionRange() && std::fabs(ally->position.y - r.y) <= 20.0f &&
                    distanceSquared(ally->position, r) < 400.0f) {
                    return 1;
                }
                break;
            case 8:
                // Compares exactly, so it matches an ally whose destination is an unchanged copy
                // of the point. choosePatrolPoint sets currentPathPoint before asking this.
                if (currentPathPoint != nullptr && ally->destination.x == currentPathPoint->x &&
                    ally->destination.y == currentPathPoint->y && ally->destination.z == currentPathPoint->z) {
                    return 1;
                }
                break;
            case 9:
                if (ally->targetObject == targetObject) {
                    return 1;
                }
                break;
            case 10:
                // Hands the victim to allies that have none, with sight state 1 or 2 depending on
                // whether the ally sees it itself. An ally already searching the area for the same
                // victim gets the fresh position and goes back to kGoalSearch. Without a victim
                // nothing is passed on.
                if (h <= (isActorOfType(this, kThuleHash) ? 130.0f : 30.0f)) {
                    if (ally->victimInfo.victim == nullptr && victim != nullptr) {
                        ally->victimInfo.victim = victim;
                        ally->victimInfo.lastKnownPosition = victim->position;
                        ally->victimInfo.sightState = ally->canSee(victim, 360.0f) ? 1 : 2;
                    } else if (victim != nullptr && ally->victimInfo.victim == victim &&
                               ally->goal == kGoalSearchArea) {
                        ally->victimInfo.lastKnownPosition = victim->position;
                        ally->goal = kGoalSearch;
                    }
                }
                break;
            case 11:
                count += ally->victimInfo.victim == victim && ally->victimInfo.sightState == 1 ? 1 : 0;
                break;
            case 12:
                ally->deathState();
                break;
            case 14:
                // Measured from the danger point, not from this enemy. The ally's old destination
                // is dropped along with its goal, so it does not keep the point it was heading
                // for.
                if (alive && !ally->inClassMotionRange() && horizontalDistance(ally->position, dangerPoint) <= 52.0f) {
                    ally->goal = kGoalTakeCover;
                    ally->dangerPoint = dangerPoint;
                    ally->destination = nonePoint();
                    ally->coverTimer = randomFloat(4.0f, 7.0f);
                    coverWarned = 1;
                }
                break;
            case 15:
                count += alive && ally->inClassMotionRange() && canSee(ally, 360.0f) ? 1 : 0;
                break;
            case 16:
            case 17:
                // Only the first living soldier in range speaks, so a group does not answer in
                // chorus. The result is 1 even when nobody spoke.
                if (!answered && alive) {
                    CSoldier* const soldier = castActor<CSoldier>(ally);
                    if (soldier != nullptr) {
                        soldier->playSpeech(purpose == 16 ? kSoldierHurtResponse : kSoldierPanicResponse);
                        answered = true;
                    }
                }
                break;
            case 18:
                count += alive && gSound.isPlaying(ally->extraSoundHandle) ? 1 : 0;
                break;
            default:
                break;
        }
    }

    // Checked after the loop, so an alarm has already been passed on when a bad purpose stops
    // here. Number 13 is accepted, does nothing of its own and gives 0.
    if (purpose < 0 || purpose >= kPurposeCount || purpose == 6) {
        FATAL_ERROR("CEnemy::checkAllies - No purpose defined!");
    }
    switch (purpose) {
        case 0:
        case 1:
        case 2:
        case 11:
        case 15:
        case 18:
            return count;
        case 16:
        case 17:
            return 1;
        default:
            return 0;
    }
}

// Counts living allies that see the same victim and stand closer to it than this enemy does. The
// count must exceed the threshold: with 2 it takes three allies. Distances are compared squared,
// so a victim 10 away gives a reach of 100.
bool CEnemy::countAlliesOnVictim(const int32_t threshold) const {
    const CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return false;
    }
    const float reach = victimInfo.distance * victimInfo.distance;
    int32_t count = 0;
    for (CEnemy* const ally : allies) {
        if (ally == nullptr) {
            break;
        }
        if (ally->deathState() == 0 && ally->victimInfo.victim == victim && ally->victimInfo.sightState == 1 &&
            distanceSquared(ally->position, victim->position) < reach) {
            ++count;
        }
    }
    return count > threshold;
}

// ---------------------------------------------------------------------------------------------
// Patrol route and chosen points

void CEnemy::collectPatrolPoints(const int32_t flagMask) {
    // Marks all slots as not set first, because nextPatrolPoint takes the first unset slot as the
    // end of the route. The current index is not touched; forgetPatrolRoute makes the next call
    // start at the nearest point again.
    for (CVector& point : patrolPoints) {
        point = nonePoint();
    }
    gSet->getPatrolPoints(patrolPoints, patrolNamePattern, kMaxStoredPatrolPoints, flagMask);
}

CVector CEnemy::nextPatrolPoint() {
    // With no current index the route is joined at the nearest stored point. If the route is empty
    // the index stays -1, and the next call looks again.
    if (currentPatrolPointIndex < 0 || currentPatrolPointIndex >= kMaxStoredPatrolPoints) {
        int32_t nearest = -1;
        float nearestDistance = 0.0f;
        for (int32_t i = 0; i < kMaxStoredPatrolPoints && isSetPoint(patrolPoints[i]); ++i) {
            const float squared = distanceSquared(patrolPoints[i], position);
            if (nearest < 0 || squared < nearestDistance) {
                nearest = i;
                nearestDistance = squared;
            }
        }
        currentPatrolPointIndex = nearest;
        return nearest >= 0 ? patrolPoints[nearest] : nonePoint();
    }
    ++currentPatrolPointIndex;
    // The bound is tested before the slot is read, since index 9 steps to 10 on a full route. On a
    // route of three points, index 2 steps to 3, finds it unset and wraps to 0.
    if (currentPatrolPointIndex < kMaxStoredPatrolPoints && isSetPoint(patrolPoints[currentPatrolPointIndex])) {
        return patrolPoints[currentPatrolPointIndex];
    }
    currentPatrolPointIndex = 0;
    return patrolPoints[0];
}

// Tries up to five navigation points, each farther out than the last, and drops those an ally is
// heading for, those that fail the test of the current goal and those without a path. What wins
// among the rest depends on kind and goal. A none point is returned when nothing fits.
CVector CEnemy::choosePatrolPoint(const int32_t kind, const char* const className, const float minDist,
                                  const float maxDist, const int32_t cellMask) {
    CCharacter* const victim = victimInfo.victim;
    const bool searching = goal == kGoalSearchArea;
    CVector answer = nonePoint();
    bool found = false;
    float bestScore = 0.0f;
    float weight = 1.0f;
    float lower = minDist;

    for (int32_t attempt = 0; attempt < kMaxPointTries; ++attempt) {
        const CVector* const point = gSet->findClosestPathPoint(position, kind, cellMask, 0, 0, lower, maxDist);
        if (point == nullptr) {
            break;
        }
        currentPathPoint = point;
        const float d2 = distanceSquared(*point, position);
        // Moves the lower limit just past this point so the next query does not return it again: a
        // point 20 away makes the next search start at 20.1.
        lower = std::sqrt(d2) + 0.1f;
        if (checkAllies(8, className) != 0) {
            currentPathPoint = nullptr;
            continue;
        }

        if (searching) {
            // The first point no ally has claimed is kept as a fallback before the other tests, so
            // an area search still gets an answer when every candidate is too far from the victim,
            // recently used or unreachable.
            if (!found) {
                answer = *point;
                found = true;
                bestScore = 1.0f;
            }
            if (victim != nullptr && distanceSquared(*point, victim->position) >
                                         victimInfo.distance * victimInfo.distance) {
                continue;
            }
            bool recent = false;
            for (const CVector& used : recentPoints) {
                recent = recent || (used.x == point->x && used.y == point->y && used.z == point->z);
            }
            if (recent) {
                continue;
            }
        } else if (goal == kGoalTakeCover) {
            // Rejects a point that lies closer to the danger than to this enemy. The retreat test
            // below does the same with the victim.
            if (distanceSquared(*point, dangerPoint) < d2) {
                continue;
            }
        } else if (kind == 1 && victim != nullptr && distanceSquared(*point, victim->position) < d2) {
            continue;
        }

        pathRequest.start = position;
        pathRequest.destination = *point;
        if (pathRequest.getNextWaypoint() == -1) {
            continue;
        }

        if (kind == 1) {
            if (victim != nullptr && weight == 1.0f && !victim->canSeePoint(point)) {
                weight = 5.0f;
            }
            // The lowest score wins, and being hidden from the victim outweighs some extra
            // distance: a visible point 12 away scores 144, a hidden one 25 away scores 625 / 5 =
            // 125 and is preferred.
            const float score = d2 / weight;
            if (!found || score < bestScore) {
                answer = *point;
                bestScore = score;
                found = true;
            }
        } else if (searching) {
            // Here the farthest point that passed wins, which spreads the search out: after one at
            // 10 (100), one at 20 (400) replaces it.
            if (d2 > bestScore) {
                answer = *point;
                bestScore = d2;
            }
        } else {
            // Points come nearest first, so for the other cases the first that passes is taken.
            answer = *point;
            found = true;
            break;
        }
    }

    if (!found) {
        return nonePoint();
    }
    if (searching) {
        // Shifts from the back so that no entry is overwritten before it is copied; the oldest of
        // the five drops out and the newest sits in front.
        for (int32_t i = kRecentPointCount - 1; i > 0; --i) {
            recentPoints[i] = recentPoints[i - 1];
        }
        recentPoints[0] = answer;
    }
    return answer;
}

// Lets an area search use points again that earlier choices had ruled out.
void CEnemy::clearRecentPoints() {
    for (CVector& point : recentPoints) {
        point = CVector{0.0f, 0.0f, 0.0f};
    }
}

// An x this large fails the 9999.9 test of purpose 5 in checkAllies. The point otherwise lasts
// from call to call.
void CEnemy::clearRememberedPoint() {
    rememberedPoint = CVector{kNonePointX, kNonePointX, kNonePointX};
}
