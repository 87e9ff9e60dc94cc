#include "wincore/rendererBinding.h"

int32_t useDirect3D = 0;
int32_t useAGPFlag = 0;
char rendererDLLPath[kRendererPathSize] = "vyxdx8tl.dll";
