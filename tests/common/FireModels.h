#pragma once
class TestFolder;

// A small box under each model name the fire pools load before play ("models/<name>.smb"),
// textured with a white "art/BBWHITE.RAW", and a picture in "art" for every texture the pools
// select; the folder must be the current one.
void writeFireModels(const TestFolder& folder);
