#pragma once
#include "engine/CPod.h"

// The program's archive set.
class CBraskPod : public CPod {
public:
    void mountDefaultPodFiles() override;
};

extern CPod* gPods;
