#pragma once

// Frees every cached bone-simulation file.
void flushJugCache();
