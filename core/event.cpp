#include "core/event.h"

namespace {
CEventList eventList;
}  // namespace

CEventList* gEventList = &eventList;

// Nothing is kept yet.
void CEventList::clearMissionState() {
}
