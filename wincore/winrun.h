#pragma once

// The clock and the message pump.
void initTimer();
void killTimer();
