#include "core/script.h"

namespace {
CScript script;
}  // namespace

CScript* gScript = &script;

// No script is run yet: each call keeps the interpreter empty.
void CScript::clear() {
}

void CScript::load(const char*) {
}

void CScript::restart() {
}

void CScript::runInitSection() {
}

// The objectives and the text database come with the script interpreter.
void CScript::addObjective(const char*) {
}

void CScript::removeObjective(const char*) {
}

const char* CScript::findDbRecord(const char*) {
    return nullptr;
}
