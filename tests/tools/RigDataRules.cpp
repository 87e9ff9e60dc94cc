// What each shipped creature class asks of its motion data, as tables of rules per class.
#include "tests/tools/RigDataRules.h"

#include "tests/tools/RigDataCheck.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/actMission.h"

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <utility>

namespace rigdata {

namespace {

// Both ends are included, so a pair such as {82, 82} adds the single state 82.
void addRange(States& to, const int32_t first, const int32_t last) {
    for (int32_t s = first; s <= last; ++s) {
        to.insert(s);
    }
}

// Each pair is a span, first to last, not two separate states. This differs from the braced lists
// handed to join, where {57, 59} means just 57 and 59.
States statesOf(const std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    States out;
    for (const auto& [first, last] : ranges) {
        addRange(out, first, last);
    }
    return out;
}

// State 260 lies between the two parts and is not a dead state; soldierEnteredStates leaves it out
// as well.
bool isDead(const int32_t s) {
    return s == 259 || (s >= 261 && s <= 284);
}

// Keeps the order of the lists and does not remove duplicates.
std::vector<int32_t> join(std::initializer_list<std::vector<int32_t>> lists) {
    std::vector<int32_t> out;
    for (const std::vector<int32_t>& list : lists) {
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

}  // namespace

// Its motion choice, its handler's and falls' requests, its guard, dodge, hit reactions, deaths,
// feeding, harpoon, infestation and knife, and the dead its dying states end in. Only the diseased
// run in 67-73.
States soldierEnteredStates(const std::string& base) {
    // The gaps are deliberate parts of the table: 35, 156, 260 and 310, for example, are not
    // entered. 259 and 261 to 284 are the same states isDead accepts, so a change to one needs the
    // other.
    States states = statesOf({{0, 1},     {24, 34},   {36, 74},   {82, 82},   {90, 155},  {157, 258},
                              {259, 259}, {261, 284}, {299, 299}, {305, 306}, {309, 309}, {311, 336}});
    // The span 36 to 74 has already added 67 to 73 for every base, so they are taken out again for
    // all but these two. 66 and 74 stay.
    if (base != "diseased" && base != "mutatelitev2") {
        for (int32_t s = 67; s <= 73; ++s) {
            states.erase(s);
        }
    }
    return states;
}

const States& soldierThinkingStates() {
    // Built once on the first call and then shared, so the reference stays valid for the rest of
    // the program.
    static const States states = [] {
        States s = statesOf({{0, 1}, {16, 35}, {65, 90}, {97, 104}, {114, 123}, {151, 154}, {167, 167}, {169, 169},
                             {285, 311}, {329, 331}, {91, 91}, {95, 95}});
        // Adds the pairs 38-39, 42-43 and so on up to 58-59. They alternate with the pairs 36-37
        // to 56-57 that soldierEndRules lists as guards and their leaving. No state ruled there is
        // in this set; one that was would count as handed over in notHandingOver after its first
        // end, even without adopting a new state.
        for (const int32_t first : {38, 42, 46, 50, 54, 58}) {
            s.insert(first);
            s.insert(first + 1);
        }
        return s;
    }();
    return states;
}

const States& soldierDyingStates() {
    static const States states = [] {
        States s = statesOf({{229, 258}});
        // 255 and 257 are entered states but not dying ones, so the rule that dying ends in dead
        // does not ask anything of them.
        s.erase(255);
        s.erase(257);
        return s;
    }();
    return states;
}

std::vector<int32_t> soldierDeadStates() {
    std::vector<int32_t> dead;
    // The loop spans the whole block and isDead drops 260, which leaves 25 states in rising order.
    for (int32_t s = 259; s <= 284; ++s) {
        if (isDead(s)) {
            dead.push_back(s);
        }
    }
    return dead;
}

const std::vector<SEndRule>& soldierEndRules() {
    // Each row names a group, its states and the kind of end they must reach; soldierEndTargets
    // turns that kind into states. The knock-down row repeats the list in soldierKnockDowns, so
    // the two must change together. Around each fall the numbers run in fours: 213 falls, 214 is
    // down, 215 and 216 get up.
    static const std::vector<SEndRule> rules = {
        {"strikes", statesOf({{128, 145}, {157, 158}, {160, 165}}), EEnd::thinking},
        {"guards and their leaving", statesOf({{36, 37}, {40, 41}, {44, 45}, {48, 49}, {52, 53}, {56, 57}}),
         EEnd::thinking},
        {"counters, resisting the harpoon", statesOf({{60, 62}}), EEnd::thinking},
        {"dodge rolls", statesOf({{63, 64}, {105, 110}}), EEnd::thinking},
        {"landings", statesOf({{94, 94}, {96, 96}}), EEnd::thinking},
        {"jet take-off, jets off, reload and hits in flight", statesOf({{111, 113}, {124, 127}}), EEnd::thinking},
        {"first aims and shots", statesOf({{146, 150}, {166, 166}, {168, 168}, {170, 174}}), EEnd::thinking},
        {"throws and reloads", statesOf({{155, 155}, {159, 159}, {175, 179}}), EEnd::thinking},
        {"pick-ups, the drop, the knife", statesOf({{180, 186}}), EEnd::thinking},
        {"hit reactions", statesOf({{187, 212}, {312, 312}}), EEnd::thinking},
        {"get-ups", statesOf({{215, 216}, {219, 220}, {223, 224}, {227, 228}}), EEnd::thinking},
        {"knock-downs into their down state", statesOf({{213, 213}, {217, 217}, {221, 221}, {225, 225}}),
         EEnd::downState},
        {"slams by the harpoon, after which nothing holds him, into a down state", statesOf({{325, 326}}),
         EEnd::anyDownState},
        {"dying into dead", soldierDyingStates(), EEnd::dead},
    };
    return rules;
}

std::vector<int32_t> soldierEndTargets(const EEnd end, const int32_t state) {
    switch (end) {
        case EEnd::downState:
            // The only kind that depends on the state: fall 213 must reach 214, and lying down in
            // 218 would not do.
            return {state + 1};
        case EEnd::anyDownState:
            // Here any of 214, 218, 222 and 226 will do, whichever state was asked about.
            return soldierDownStates();
        case EEnd::dead:
            return soldierDeadStates();
        // Leaves the switch for the return below it. With no default label, compilers can warn
        // when a new kind of end is not handled.
        case EEnd::thinking:
            break;
    }
    // The braces hold two iterators, which cannot become int32_t values, so the vector copies the
    // range between them. Both must come from one container, which holds because
    // soldierThinkingStates returns a reference to the same object each time.
    return {soldierThinkingStates().begin(), soldierThinkingStates().end()};
}

const std::vector<SStrike>& soldierStrikes() {
    // Rows name one bone, with nullptr for the second, except 137, 141 and 142, which name two.
    // All the states here also fall under the strikes rule of soldierEndRules, but 144, 145, 161,
    // 163 and 164 are in that rule without a row here.
    static const std::vector<SStrike> table = {
        {128, "Bip01 L Foot", nullptr, 1.0f},  {129, "Bip01 R Foot", nullptr, 1.0f},
        {130, "Bip01 L Hand", nullptr, 0.5f},  {131, "Bip01 L Hand", nullptr, 0.5f},
        {132, "Bip01 R Hand", nullptr, 0.5f},  {133, "Bip01 R Hand", nullptr, 0.5f},
        {134, "Bip01 R Hand", nullptr, 1.0f},  {135, "Bip01 R Hand", nullptr, 2.0f},
        {136, "Bip01 R Foot", nullptr, 1.0f},  {137, "Bip01 R Foot", "Bip01 L Hand", 1.0f},
        {138, "Bip01 L Hand", nullptr, 2.0f},  {139, "Bip01 L Hand", nullptr, 2.0f},
        {140, "Bip01 R Hand", nullptr, 1.0f},  {141, "Bip01 R Foot", "Bip01 L Hand", 1.0f},
        {142, "Bip01 L Foot", "Bip01 R Foot", 1.0f}, {143, "Bip01 L ForeArm", nullptr, 1.0f},
        {157, "Bip01 R Hand", nullptr, 0.5f},  {158, "Bip01 L Foot", nullptr, 2.0f},
        {160, "Bip01 L Hand", nullptr, 1.0f},  {162, "Bip01 L Foot", nullptr, 2.0f},
        {165, "Bip01 L Hand", nullptr, 1.0f},
    };
    return table;
}

const std::vector<SSignalRule>& soldierSignals() {
    // Pairs of a state and a signal. Several states can share a signal, as 182 and 184 share 2011.
    static const std::vector<SSignalRule> rules = {{180, 2},    {186, 2},    {155, 12},   {159, 12},
                                                   {182, 2011}, {184, 2011}, {183, 2012}, {185, 2012}};
    return rules;
}

const std::vector<int32_t>& soldierKnockDowns() {
    static const std::vector<int32_t> falls = {213, 217, 221, 225};
    return falls;
}

std::vector<int32_t> soldierDownStates() {
    std::vector<int32_t> down;
    for (const int32_t fall : soldierKnockDowns()) {
        // The down state directly follows its fall, the same step that soldierEndTargets takes for
        // a single state; this gives 214, 218, 222 and 226.
        down.push_back(fall + 1);
    }
    return down;
}

const std::vector<std::string>& shippedSoldiers() {
    static const std::vector<std::string> bases = [] {
        std::vector<std::string> out;
        const std::vector<std::string>& soldiers = creaturerig::soldierModelBases();
        for (const actmission::SActMission& mission : actmission::actMissions()) {
            for (const actmission::SActCreature& creature : mission.creatures) {
                // The look decides whether a creature is a soldier, but its base is what gets
                // stored, so a soldier whose base differs from its look still counts.
                const bool soldier = std::find(soldiers.begin(), soldiers.end(), creature.rig().look) != soldiers.end();
                // A base shipped by several missions is listed once, at the place where it was
                // first met.
                if (soldier && std::find(out.begin(), out.end(), creature.base) == out.end()) {
                    out.push_back(creature.base);
                }
            }
        }
        return out;
    }();
    return bases;
}

std::vector<SCreatureRules> creatureRules() {
    // The daemite thinks standing, fidgeting and crawling, and where it falls off a host.
    const std::vector<int32_t> daemiteThinks = join({range(0, 2), range(6, 13), {30, 31}});
    // The maraisreq thinks standing and in its idles, climbing and dropping.
    const std::vector<int32_t> maraisreqThinks = join({range(0, 7), {57, 59}});
    // Heinrich's free states.
    const std::vector<int32_t> heinrichThinks =
        join({range(0, 2), {5}, range(8, 15), range(157, 164), range(32, 41), {49, 50}, range(100, 103)});
    // The vampire's standing states, in which it thinks and can be mounted.
    const std::vector<int32_t> vampireThinks = join({range(0, 3), {19}, range(23, 40)});
    // In the braced lists of plain numbers each number is one state: {8, 25} is two states, and
    // spans are written with range. The targets of an end rule form one pool, so 40 may end in any
    // of 42, 43, 48 and 49. A state with two signals takes two rows, as 3 does for heinrich. Empty
    // braces, as for the bat, leave that kind of rule out. The table is built anew on each call.
    return {
        {"daemite",
         72,
         {{"strikes", join({{4}, range(14, 17)}), daemiteThinks},
          {"hit reactions", range(52, 58), daemiteThinks},
          {"get-ups", {44, 45, 50, 51}, daemiteThinks},
          {"lying down", {40, 41, 46, 47}, {42, 43, 48, 49}},
          {"landing from the pounce", {22}, daemiteThinks}},
         range(32, 35),
         range(36, 39),
         {{20, 8004}, {25, 8006}, {26, 8006}},
         {{14, "bip d tail4", 2.0f, 1.0f, 2.0f, 5.0f},
          {15, "bip d tail4", 2.0f, 1.0f, 2.0f, 8.0f},
          {16, "bip d tail4", 2.0f, 1.0f, 2.0f, 15.0f},
          {17, "bip d tail4", 2.0f, 1.0f, 2.0f, 15.0f}}},
        {"marai3",
         71,
         {{"strikes", range(26, 30), maraisreqThinks},
          {"hit reactions", range(39, 46), maraisreqThinks},
          {"burst and landing", {8, 25}, maraisreqThinks},
          {"births", {47, 48, 63}, maraisreqThinks}},
         range(31, 34),
         range(35, 38),
         {{6, 4000}, {6, 4001}, {23, 4070}, {47, 4060}},
         {{26, "bip_head", 2.0f, 1.0f, 2.0f, 22.0f},
          {27, "bip_head", 2.0f, 1.0f, 2.0f, 6.0f},
          {28, "bip_head", 2.0f, 1.0f, 2.0f, 9.0f},
          {29, "bip_head", 2.0f, 1.0f, 2.0f, 13.0f},
          {30, "bip_head", 2.0f, 1.0f, 2.0f, 4.0f}}},
        {"heinrich",
         165,
         {{"strikes", join({{4}, range(56, 60), range(65, 94)}), heinrichThinks},
          {"hit reactions", range(108, 123), heinrichThinks},
          {"pick-up and heart", {3, 6, 107}, heinrichThinks}},
         range(133, 144),
         range(145, 156),
         {{107, 2}, {57, 2014}, {3, 13000}, {3, 13001}, {6, 13001}},
         {{57, "Bip01 L Hand", 1.0f, 1.0f, 2.0f, 5.0f},
          {58, "Bip01 L Hand", 1.0f, 1.0f, 2.0f, 5.0f},
          {69, "Bip01 R Foot", 1.0f, 1.0f, 2.0f, 5.0f},
          {70, "Bip01 L Hand", 2.0f, 1.0f, 2.0f, 6.0f}}},
        {"vamp",
         109,
         {{"the drink that drags it down to be drained", {102, 103, 104}, {105}},
          {"the same on its front", {106, 107}, {108}},
          {"hit reactions", join({range(4, 9), {20}, range(79, 84)}), vampireThinks},
          {"strikes", join({{85, 87}, range(88, 91)}), vampireThinks},
          {"get-ups", {73, 74}, vampireThinks}},
         join({range(52, 55), {58, 59}}),
         range(60, 66),
         {{23, 11008}, {23, 11009}, {41, 11006}},
         {}},
        {"nest", 7, {{"the birth and the hurt", {1, 4}, {0}}}, {5}, {6}, {{1, 4050}}, {}},
        {"bat", 4, {}, {}, {}, {}, {}},
    };
}

// GoogleTest finds this function through the namespace of its argument, so it must stay in rigdata
// with this signature; the base then stands for the whole table in test output.
void PrintTo(const SCreatureRules& c, std::ostream* out) {
    *out << c.base;
}

}  // namespace rigdata
