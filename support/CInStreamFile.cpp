#include "support/CInStreamFile.h"

void clearFileHandleCache() {
}
