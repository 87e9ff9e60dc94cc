#pragma once
#include "engine/podwriter.h"
#include "support/msglistwriter.h"

#include <string>
#include <vector>

class TestFolder;

// Writes an archive built by the project's writer into the folder; returns its host path.
std::string writeArchive(const TestFolder& folder, const std::string& relative, const std::vector<SPodWriterMember>& members,
                         EPodLayout layout = EPodLayout::Pod3);

// A message list file's bytes (version 0, no double-byte texts); fails the test when the
// writer refuses an entry.
std::string messageList(const std::vector<SMessageListEntry>& entries);

// What start-up needs in a program folder below the test folder ("" for the folder itself):
// the settings file, "ENGLISH.POD" holding the given message list, an empty "pcpod.ini", the
// palette and the font set.
void writeGameData(const TestFolder& folder, const std::string& gameDir,
                   const std::vector<SMessageListEntry>& messages = {});
