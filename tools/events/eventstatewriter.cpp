// Event state texts of every version, written from their tables.
#include "tools/events/eventstatewriter.h"

#include <cstdio>

namespace eventstatewriter {

namespace {

// The count goes on its own line ahead of the names, so an empty list still leaves its comment
// line and a 0. Names {"a", "b"} give the comment, "2", "a" and "b". A name must not hold a line
// break, or the count no longer matches the lines.
void appendNames(std::string& out, const char* comment, const std::vector<std::string>& names) {
    out += comment;
    out += "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names) {
        out += name + "\n";
    }
}

}  // namespace

// Sections only accumulate: each threshold adds one after those of lower versions, so their order
// here is the order in the text. Version 1 or lower gives just the three event lists.
std::string writeEventState(const SEventState& state, const int32_t version) {
    std::string out = "// CEventList version\n" + std::to_string(version) + "\n";
    appendNames(out, "// eventCount, list", state.raised);
    appendNames(out, "// currentEventCount, list", state.current);
    appendNames(out, "// persistentEventCount, list", state.persistent);
    char line[600];
    if (version >= 2) {
        out += "// timerCount, list(duration, name)\n" + std::to_string(state.timers.size()) + "\n";
        for (const auto& [seconds, name] : state.timers) {
            // The number comes first with six decimals: 1.5 and "door" give "1.500000, door".
            std::snprintf(line, sizeof line, "%f, %s\n", static_cast<double>(seconds), name.c_str());
            out += line;
        }
    }
    if (version >= 3) {
        out += "// counterCount, list(value, name)\n" + std::to_string(state.counters.size()) + "\n";
        for (const auto& [value, name] : state.counters) {
            std::snprintf(line, sizeof line, "%d, %s\n", value, name.c_str());
            out += line;
        }
    }
    if (version >= 4) {
        out += "// actorVarCount, list(varName, actorName)\n" + std::to_string(state.actorVariables.size()) + "\n";
        for (const auto& [variable, actor] : state.actorVariables) {
            // Both halves are strings, so each is quoted to keep the comma between them distinct.
            out += "\"" + variable + "\", \"" + actor + "\"\n";
        }
    }
    if (version >= 5) {
        appendNames(out, "// gameFlagCount, list", state.gameFlags);
    }
    return out;
}

}  // namespace eventstatewriter
