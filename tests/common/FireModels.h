#pragma once
class TestFolder;

// The game's effect models under each name the fire pools load before play ("models/<name>"),
// a stand-in picture for their skin, a white "art/BBWHITE.RAW", and a picture in "art" for every
// texture the pools select; the folder must be the current one.
void writeFireModels(const TestFolder& folder);
