#pragma once

// The mesh scratch list used by the surface effects.
void initMeshScratch();
void killMeshScratch();
