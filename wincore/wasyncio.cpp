#include "wincore/wasyncio.h"

void initAsyncIO() {
}
