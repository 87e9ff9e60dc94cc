// Rule lists: condition and action pairs, and running the first that holds.
#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "support/fatal.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

// Keeps an ordered list of condition and action texts in a fixed array and runs the action of the
// first condition that holds. Inserting and removing shift the later entries, so the used slots
// stay contiguous from 0 and their order is their priority. The search hands each condition to
// gEventList, and the winning rule's action goes to the same object.
void CRuleList::insert(const int32_t index, const char* const condition, const char* const action) {
    if (index < 0 || index > count) {
        FATAL_ERROR("CRuleList::insert - invalid index");
    }
    if (count >= kMaxRules) {
        FATAL_ERROR("CRuleList::insert - list full");
    }
    // Copies from the end down so no entry is overwritten before it has moved: inserting at 1 of 3
    // copies 2 to 3, then 1 to 2.
    for (int32_t i = count; i > index; --i) {
        rules[i] = rules[i - 1];
    }
    std::snprintf(rules[index].condition, sizeof rules[index].condition, "%s", condition != nullptr ? condition : "");
    std::snprintf(rules[index].action, sizeof rules[index].action, "%s", action != nullptr ? action : "");
    ++count;
}

void CRuleList::remove(const int32_t index) {
    if (index < 0 || index >= count) {
        FATAL_ERROR("CRuleList::remove - invalid index");
    }
    for (int32_t i = index; i + 1 < count; ++i) {
        rules[i] = rules[i + 1];
    }
    --count;
}

int32_t CRuleList::findFirstTrue() const {
    const int32_t ruleCount = count < kMaxRules ? count : kMaxRules;
    for (int32_t i = 0; i < ruleCount; ++i) {
        const char* const condition = rules[i].condition;
        // An empty or "none" condition cannot hold, so its rule is passed over.
        if (condition[0] == '\0' || strcasecmp(condition, "none") == 0) {
            continue;
        }
        if (strcasecmp(condition, "true") == 0) {
            return i;
        }
        gEventCheckOnly = 0;
        gEventErrorText[0] = '\0';
        const int32_t result = gEventList->evaluateCondition(condition);
        // A negative result is an error: it is printed and the next rule is tried.
        if (result < 0) {
            printEventErrorOnConsole();
            continue;
        }
        if (result != 0) {
            return i;
        }
    }
    return -1;
}

int32_t CRuleList::runFirstTrue() const {
    const int32_t index = findFirstTrue();
    if (index < 0) {
        return 0;
    }
    gEventCheckOnly = 0;
    gEventList->runCommandList(rules[index].action);
    return 1;
}
