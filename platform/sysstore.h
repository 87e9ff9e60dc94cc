#pragma once
#include <string>

// Named text values kept for the program between runs in a small settings file of its own
// ($XDG_CONFIG_HOME/veltmoor/sysstore.txt, else ~/.config/veltmoor/sysstore.txt). Neither call
// ever fails: an unreadable store reads as empty, an unwritable one keeps the value for this run.
namespace plat::sysstore {

void writeString(const std::string& key, const std::string& valueName, const std::string& text);
// The stored text, or false (and out emptied) when none is stored.
bool readString(const std::string& key, const std::string& valueName, std::string& out);

// The host path of the store file.
std::string storePath();

}  // namespace plat::sysstore
