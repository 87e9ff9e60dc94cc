#pragma once
#include <cstdint>

class CInStream;

// Skeletons and deformable models.
void initSkeletonTrigTables();
void resetModelManager();
void resetSkeletonAndModelManagers();
int packageHandler__skl(uint32_t tag, const char* name, CInStream* stream);
int packageHandler__dfm(uint32_t tag, const char* name, CInStream* stream);
