#pragma once

// Input idle timers, in seconds since the last input of each kind.
extern float keyboardIdleTime;
extern float mouseIdleTime;
