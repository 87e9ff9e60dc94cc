#pragma once

// The set-up options dialog; returns when the player leaves it or the game ends.
void runSetupOptions();
