#pragma once
#include "tools/gamedata/musicSynth.h"

#include <string>

// The game's pieces of music and its ambient beds, composed by code. Each renders as a loop whose
// end runs straight into its start.

// Pieces: "title" (slow and dark), "level" (a driving beat), "boss" (heavy), and the acts' own:
// "bayou" (Louisiana's swamp blues), "pampas" (Argentina's tango), "front" (Germany's march).
bool isMusicPiece(const std::string& piece);
// The length of a piece in frames at 44100 Hz: a whole number of beats and of MPEG frames;
// short (2-3 s) for tests.
int32_t musicPieceFrames(const std::string& piece, bool small);
// Renders a piece, stereo at 44100 Hz, frames long, its first beat at the given second.
SLoopBuffer renderMusicPiece(const std::string& piece, int32_t frames, double firstBeat);

// Beds: "rain", "germany" (cold open wind), "eerie" (howling wind), "lou" (warm wind, crickets).
bool isAmbientBed(const std::string& bed);
// The length of a bed in seconds: about 20, or 2.5 for tests.
double ambientBedSeconds(bool small);
// Renders a bed, mono, at a rate, frames long; its gusts are at their quietest at the loop point.
SLoopBuffer renderAmbientBed(const std::string& bed, int32_t rate, int32_t frames);
