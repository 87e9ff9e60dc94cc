#pragma once

// The asynchronous file-read thread.
void initAsyncIO();
