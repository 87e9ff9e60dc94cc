#pragma once
#include <string>

// The device every write to fails on as on a full disk.
constexpr const char* kFullDevice = "/dev/full";

// Why this process cannot use the full device to make writes fail (it is missing, cannot be
// opened for writing, or takes writes); empty when it can. Tests that need it skip with the reason.
std::string fullDeviceUnavailable();
