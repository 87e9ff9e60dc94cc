#pragma once
#include <cstdint>

struct SActorType;

// Every actor class the program has, in one list. Each entry names the class's record, so a
// program that calls linkActorClasses links every class module and with it the class's
// registration; nothing depends on what else the program happens to use.
int32_t actorClassCount();
const SActorType* actorClassRecord(int32_t index);

// Checks that each listed class has registered itself (a class left out of the registry stops
// with a fatal error naming it) and returns the number of classes.
int32_t linkActorClasses();
