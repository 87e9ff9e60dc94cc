// The rig data table: each shipped rig's frozen, trapped and unfinished states against its rules.
#include "tests/tools/RigDataTable.h"

#include "tests/tools/RigDataCheck.h"
#include "tests/tools/RigDataRules.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>

namespace rigdata {

namespace {

// A std::set iterates in ascending order without repeats, so the list comes out sorted with each
// state once.
std::vector<int32_t> listOf(const States& states) {
    return {states.begin(), states.end()};
}

// Only the signal's code is compared, so it counts wherever in the motion it fires. A state that
// raises nothing gives false.
bool raises(const CRigDataCheck& rig, const SSignalRule& rule) {
    const std::vector<SSignal> fired = rig.signals(rule.state);
    return std::any_of(fired.begin(), fired.end(), [&](const SSignal& s) { return s.signal == rule.signal; });
}

// The reach is rounded to one decimal, so a strike can be listed with the very figure it had to
// meet: 5.46 against 5.5 prints as "5.5".
std::string reachText(const int32_t state, const float reach) {
    char text[48];
    std::snprintf(text, sizeof text, "%d:%.1f", state, static_cast<double>(reach));
    return text;
}

// Repeats are kept: a state that fails two rules is listed, and counted in the table, twice.
void append(std::vector<int32_t>& to, const std::vector<int32_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : " ") + item;
    }
    return text;
}

}  // namespace

// Measures the rig against the soldier's rules one kind of fault at a time. Each list in the row
// stays empty when its check finds nothing, and tableText later prints the sizes and the lists.
SRigRow soldierRow(const CRigDataCheck& rig, const std::string& base) {
    SRigRow row;
    row.base = base;
    row.stateCount = rig.stateCount();
    const States entered = soldierEnteredStates(base);
    row.entered = static_cast<int32_t>(entered.size());
    // The rig reports every state that has no motion; those the class never enters for this base
    // are dropped, as they can do no harm.
    for (const int32_t s : rig.statesWithoutMotion()) {
        if (entered.count(s) != 0) {
            row.withoutMotion.push_back(s);
        }
    }
    row.frozen = rig.frozen(listOf(entered));
    // Counted over the whole rig, entered or not, so this can exceed the size of row.frozen.
    row.frozenOfAll = static_cast<int32_t>(rig.frozen(range(0, rig.stateCount() - 1)).size());
    for (const SEndRule& rule : soldierEndRules()) {
        for (const int32_t s : rule.states) {
            // Each state is asked about alone because its targets can depend on it: a knock-down
            // must end in the state right after it, so one target list would not serve the whole
            // rule.
            append(rule.end == EEnd::dead ? row.unfinished : row.trapped,
                   rig.notHandingOver({s}, soldierEndTargets(rule.end, s)));
        }
    }
    // The rules are grouped by where they end, not by number, so the gathered states are put in
    // order for printing.
    std::sort(row.trapped.begin(), row.trapped.end());
    row.loose = rig.notHeld(soldierDeadStates());
    for (const SSignalRule& rule : soldierSignals()) {
        if (!raises(rig, rule)) {
            row.missingSignals.push_back(std::to_string(rule.state) + ":" + std::to_string(rule.signal));
        }
    }
    for (const int32_t fall : soldierKnockDowns()) {
        // The reach itself is not judged here. A value of -1e6 or less is taken to mean that no
        // frame of the fall lies in the window from 1 to 3.
        if (rig.strikeReach(fall, "Bip01 Spine1", 2.0f, 1.0f, 3.0f) <= -1e6f) {
            row.missingSignals.push_back(std::to_string(fall) + ":window");
        }
    }
    for (const SStrike& strike : soldierStrikes()) {
        // A strike without a second bone runs once, so the null name is never passed on.
        for (int32_t window = 0; window < (strike.secondBone != nullptr ? 2 : 1); ++window) {
            // The first window runs from 1 to 2 and the second from 3 to 4; the stretch from 2 to
            // 3 belongs to neither.
            const float from = 1.0f + 2.0f * static_cast<float>(window);
            const float reach = rig.strikeReach(strike.state, window == 0 ? strike.bone : strike.secondBone,
                                                strike.radius, from, from + 1.0f);
            // The sphere need only meet her front, so 6.0 - 0.5 = 5.5 is enough: 5.5 passes and
            // 5.4 is listed. A double strike that falls short with both bones is listed twice.
            if (reach < kSoldierAttackBand - kSoldierTargetDepth) {
                row.shortStrikes.push_back(reachText(strike.state, reach));
            }
        }
    }
    return row;
}

SRigRow creatureRow(const CRigDataCheck& rig, const std::string& base) {
    SRigRow row;
    row.base = base;
    row.stateCount = rig.stateCount();
    row.entered = rig.stateCount();
    // creatureRules returns by value and the iterator found below points into this copy, so it
    // must live until the row is done.
    const std::vector<SCreatureRules> all = creatureRules();
    const auto rules =
        std::find_if(all.begin(), all.end(), [&](const SCreatureRules& c) { return c.base == base; });
    // Without rules nothing is measured: the row keeps its base and state counts, and its lists
    // stay empty.
    if (rules == all.end()) {
        return row;
    }
    row.withoutMotion = rig.statesWithoutMotion();
    row.frozen = rig.frozen(range(0, rig.stateCount() - 1));
    row.frozenOfAll = static_cast<int32_t>(row.frozen.size());
    for (const SHandOver& h : rules->handOvers) {
        append(row.trapped, rig.notHandingOver(h.states, h.targets));
    }
    std::sort(row.trapped.begin(), row.trapped.end());
    // All dying states share the same dead states as targets, so one call covers them, unlike the
    // soldier's state by state check.
    row.unfinished = rig.notHandingOver(rules->dying, rules->dead);
    row.loose = rig.notHeld(rules->dead);
    for (const SSignalRule& rule : rules->signals) {
        if (!raises(rig, rule)) {
            row.missingSignals.push_back(std::to_string(rule.state) + ":" + std::to_string(rule.signal));
        }
    }
    for (const SReachRule& r : rules->reaches) {
        const float reach = rig.strikeReach(r.state, r.bone, r.radius, r.from, r.to);
        // The band is compared as it stands; no depth of the victim is taken off as it is for the
        // soldier.
        if (reach < r.band) {
            row.shortStrikes.push_back(reachText(r.state, reach));
        }
    }
    return row;
}

// Soldiers come first, then the other creatures, in the order of their lists. The first rig that
// fails to read ends the run, and rows then still holds those finished before it.
bool shippedRows(const std::string& folder, std::vector<SRigRow>& rows, std::string& error) {
    rows.clear();
    auto read = [&](CRigDataCheck& rig, const std::string& base) {
        return folder.empty() ? rig.readActCreature(base, error) : rig.readGameFolder(folder, base, error);
    };
    for (const std::string& base : shippedSoldiers()) {
        CRigDataCheck rig;
        if (!read(rig, base)) {
            return false;
        }
        rows.push_back(soldierRow(rig, base));
    }
    for (const SCreatureRules& rules : creatureRules()) {
        CRigDataCheck rig;
        if (!read(rig, rules.base)) {
            return false;
        }
        rows.push_back(creatureRow(rig, rules.base));
    }
    return true;
}

std::string tableText(const std::vector<SRigRow>& rows) {
    std::ostringstream out;
    char line[160];
    // The widths here must match those of the row format below, or the headings drift from their
    // columns. They add up to 99 characters with the gaps, well inside the buffer; snprintf cuts a
    // line that would overrun it.
    std::snprintf(line, sizeof line, "%-14s %6s %7s %9s %7s %10s %7s %10s %5s %7s %7s\n", "rig", "states", "entered",
                  "no motion", "frozen", "frozen/all", "trapped", "unfinished", "loose", "signals", "short");
    out << line;
    for (const SRigRow& r : rows) {
        std::snprintf(line, sizeof line, "%-14s %6d %7d %9zu %7zu %10d %7zu %10zu %5zu %7zu %7zu\n", r.base.c_str(),
                      r.stateCount, r.entered, r.withoutMotion.size(), r.frozen.size(), r.frozenOfAll, r.trapped.size(),
                      r.unfinished.size(), r.loose.size(), r.missingSignals.size(), r.shortStrikes.size());
        out << line;
    }
    for (const SRigRow& r : rows) {
        out << "\n" << r.base << "\n";
        const std::pair<const char*, std::string> lists[] = {
            {"no motion", listText(r.withoutMotion)}, {"frozen", listText(r.frozen)},
            {"trapped", listText(r.trapped)},         {"unfinished", listText(r.unfinished)},
            {"loose", listText(r.loose)},             {"signals", joined(r.missingSignals)},
            {"short", joined(r.shortStrikes)},
        };
        for (const auto& [what, text] : lists) {
            // Empty lists are left out, so a rig without faults shows its name alone.
            if (!text.empty()) {
                out << "  " << what << ": " << text << "\n";
            }
        }
    }
    return out.str();
}

}  // namespace rigdata
