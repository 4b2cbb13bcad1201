// Records and result codes shared across the sound library: the filter descriptor, the biquad
// parameter block the filter effects run, and the library's result codes. Plain data.
#pragma once

#include <cstdint>

namespace msnd {

// Result codes of the sound library.
enum : std::int32_t {
    MSND_OK = 0,
    MSND_E_NOT_INITIALIZED = -1,
    MSND_E_ALREADY = -2,   // already initialised, or no free registration slot
    MSND_E_ABSENT = -3,    // the object, voice or effect needed is absent or not set up
    MSND_E_PLATFORM = -4,  // a platform call failed, or it cannot be done now
    MSND_E_INVALID_ARG = -5,
    MSND_E_STALE_HANDLE = -6,
    MSND_E_NO_HANDLE = -7,
    MSND_E_BAD_MAGIC = -11,
};

// A filter descriptor: type 0..15, frequency (Hz), Q and linear gain; which fields a type uses
// and their ranges are isValidFilterDesc's (msnd_filter.h).
struct SFilterDesc {
    std::uint32_t type;
    float frequency;
    float q;
    float gain;
};

// One biquad's parameters as the filter effects run them: y = b0 x + b1 x1 + b2 x2 + a1n y1 +
// a2n y2, the feedback coefficients already negated and normalised. 24 bytes.
struct SBiquadParams {
    std::uint32_t enabled;  // 0 off
    float b0;
    float b1;
    float b2;
    float a1n;
    float a2n;
};
static_assert(sizeof(SBiquadParams) == 24);

}  // namespace msnd
