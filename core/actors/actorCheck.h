#pragma once
#include <cstdint>

class CBraskActor;

// Returns when the pointer is a sound actor; otherwise a fatal error naming the caller's file and
// line. The pointer is looked up among the live actors before anything is read through it.
void validateActor(const CBraskActor* actor, const char* file, int32_t line);

#define VALIDATE_ACTOR(actor) validateActor((actor), __FILE__, __LINE__)
