#pragma once

// The message table: texts looked up by their English key.

// Loads the table from a message list file; a missing or empty file leaves the table empty.
void loadMessages(const char* fileName);
void freeMessages();

// The current language's text for an English key, or the key itself.
const char* translateMessage(const char* key);
