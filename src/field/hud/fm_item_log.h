// Provisional: the least field get-item log (the images of items obtained). It records its
// calls; its entries and drawing come later. Made and deleted by the field world. Game thread
// only.
#pragma once

#include "field/world/fm_call_log.h"

class FMItemLog {
public:
    FMItemLog() = default;
    FMItemLog(const FMItemLog&) = delete;
    FMItemLog& operator=(const FMItemLog&) = delete;

    void initialize();
    void update(float dt);
    void draw();
    void clear();

    FMCallLog calls;
};
