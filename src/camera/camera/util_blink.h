// UtilBlink: a periodic value from `from` (position 0) to `to` (position 1). The position runs
// by dt / period per step (a period of 0 freezes it) in one of five ways: 0 ping-pong, 1 repeat
// upwards, 2 repeat downwards, 3 once upwards, 4 once downwards. A step answers 0 when stopped
// or finished, 1 while running and 2 in the step that turned or wrapped. A blink belongs to one
// thread at a time.
#pragma once

#include <cstdint>

template <class T>
class UtilBlink {
public:
    enum Type : std::int32_t { kPingPong, kRepeatUp, kRepeatDown, kOnceUp, kOnceDown };
    enum Direction : std::int32_t { kStopped = -1, kUp = 0, kDown = 1 };

    UtilBlink() = default;
    UtilBlink(T fromValue, T toValue, float seconds, float at, std::int32_t dir,
              std::int32_t kind = kPingPong)
        : type(kind), direction(dir), from(fromValue), to(toValue), period(seconds), position(at) {}
    virtual ~UtilBlink() = default;

    // Stores the four values; types 1 and 3 start at 0 moving up, 0, 2 and 4 at 1 moving down,
    // any other type keeps its position and direction.
    void start(std::int32_t kind, T fromValue, T toValue, float seconds) {
        type = kind;
        from = fromValue;
        to = toValue;
        period = seconds;
        if (kind == kRepeatUp || kind == kOnceUp) {
            position = 0.0f;
            direction = kUp;
        } else if (kind == kPingPong || kind == kRepeatDown || kind == kOnceDown) {
            position = 1.0f;
            direction = kDown;
        }
    }

    std::uint8_t update(float dt) {
        const float c = period != 0.0f ? dt / period : 0.0f;
        if (direction == kStopped) {
            result = 0;
            return result;
        }
        position += direction == kUp ? c : -c;
        std::uint8_t r = 1;
        switch (type) {
            case kPingPong:
                if (position > 1.0f) {
                    direction = kDown;
                    position = 1.0f;
                    r = 2;
                } else if (position < 0.0f) {
                    direction = kUp;
                    position = 0.0f;
                    r = 2;
                }
                break;
            case kRepeatUp:
                if (position > 1.0f) {
                    position = 0.0f;
                    direction = kUp;
                    r = 2;
                }
                break;
            case kRepeatDown:
                if (position < 0.0f) {
                    position = 1.0f;
                    direction = kDown;
                    r = 2;
                }
                break;
            case kOnceUp:
                if (position > 1.0f) {
                    position = 1.0f;
                    direction = kStopped;
                    r = 0;
                }
                break;
            case kOnceDown:
                if (position < 0.0f) {
                    position = 0.0f;
                    direction = kStopped;
                    r = 0;
                }
                break;
            default:
                break;
        }
        if (position < 0.0f) position = 0.0f;
        if (position > 1.0f) position = 1.0f;
        result = r;
        return result;
    }

    T getValue() const { return from + (to - from) * position; }

    std::uint8_t result = 0;
    std::int32_t type = kPingPong;
    std::int32_t direction = kStopped;
    T from{};
    T to{};
    float reserved = 0.0f;
    float period = 0.0f;
    float position = 0.0f;
};
