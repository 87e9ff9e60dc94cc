#include "wincore/inputidle.h"

float keyboardIdleTime = 0.0f;
float mouseIdleTime = 0.0f;
