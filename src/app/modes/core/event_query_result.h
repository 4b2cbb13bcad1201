// The answer record of an event value query: whether someone answered, a value, four floats (a
// screen position x 0..1280, y 0..720 and two more) and an object when the answer is one (not
// owned; query 0x76000001 answers an effect manager, 0x76000003 a camera).
#pragma once

#include <cstdint>

class EventQueryResult {
public:
    bool answered = false;
    std::int32_t value = 0;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    void* object = nullptr;
};
