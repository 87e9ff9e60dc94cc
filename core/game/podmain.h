#pragma once
#include "engine/CPod.h"

// The program's archive set: the language and voice archives, then those "pcpod.ini" lists.
class CBraskPod : public CPod {
public:
    ~CBraskPod() override = default;
    void mountDefaultPodFiles() override;
};

extern CBraskPod gBraskPod;
