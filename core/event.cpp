#include "core/event.h"

namespace {

CEventList theEventList;
EventCommandsObserver commandsObserver = nullptr;

}  // namespace

CEventList* gEventList = &theEventList;

void setEventCommandsObserver(const EventCommandsObserver observer) {
    commandsObserver = observer;
}

int32_t CEventList::runCommands(const char* const text) {
    if (commandsObserver != nullptr) {
        commandsObserver(text);
    }
    return 1;
}
