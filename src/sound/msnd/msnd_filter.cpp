// Biquad filter design: the descriptor rule and the second- and first-order designs, in float.
#include "sound/msnd/msnd_filter.h"

#include <cmath>

namespace msnd {
namespace {

// At this scale the descriptor limits of 20 and 20000 Hz become about 0.000417 and 0.4167, so a
// valid descriptor never fails validF.
constexpr float kPerSample = 2.0833333e-5f;  // 1 / 48000
constexpr float kTwoPi = 6.2831855f;
// Serves both as the fixed Q of shelf types 6 and 7 and as the threshold above which the
// compensated low-pass starts to lower its level.
constexpr float kShelfQ = 0.70710677f;

// Comparisons written so that NaN falls outside every range.
bool inRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Above half the engine rate sin w turns negative, alpha with it, and the poles leave the unit
// circle: such a filter grows without bound.
bool validF(float f) { return inRange(f, 0.0f, 0.5f); }
// Wider than the descriptor rule, for callers of the direct designs. The positive lower bound also
// keeps the division by 2q finite.
bool validQ(float q) { return inRange(q, 0.05f, 20.0f); }
// A gain of 0 divides by A = 0 in the peaking and band-pass designs.
bool validGain(float gain) { return gain > 0.0f && gain <= 10.0f; }

struct Angle {
    float s;
    float c;
};

// For example, 1000 Hz is f = 0.0208333, which gives w = 0.1309, s = 0.1305 and c = 0.9914.
Angle angleOf(float f) {
    const float w = kTwoPi * f;
    return {std::sin(w), std::cos(w)};
}

// Every design ends here and only after its range checks, which is how a refused call leaves the
// block untouched. The feedback terms arrive already negated, so the block stands for y = b0 x +
// b1 x1 + b2 x2 + a1n y1 + a2n y2.
void store(SBiquadParams& block, float b0, float b1, float b2, float a1n, float a2n) {
    block.enabled = 1;
    block.b0 = b0;
    block.b1 = b1;
    block.b2 = b2;
    block.a1n = a1n;
    block.a2n = a2n;
}

bool designFlat(SBiquadParams& block) {
    store(block, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

// Takes no Q: the square root of the gain serves as Q, so a higher gain also narrows the band. The
// peak at the centre is A * A, so gain 4 gives Q 2 and a peak of 4.
bool designBandPassGain(SBiquadParams& block, float f, float gain) {
    if (!validF(f) || !validGain(gain)) return false;
    const Angle a = angleOf(f);
    const float A = std::sqrt(gain);
    const float k = a.s / A;
    // This is twice the usual a0 = 1 + alpha with Q = A, which is why the feedback terms below
    // carry 4c and 2 - k instead of 2c and 1 - alpha.
    const float d = k + 2.0f;
    const float b0 = a.s * A / d;
    store(block, b0, 0.0f, -b0, 4.0f * a.c / d, -(2.0f - k) / d);
    return true;
}

// The second-order designs that share a0 = 1 + alpha and its denominator.
enum class Section { BandPass, Notch, AllPass, CompensatedLowPass, SkirtBandPass };

bool designSection(SBiquadParams& block, Section kind, float f, float q) {
    if (!validF(f) || !validQ(q)) return false;
    const Angle a = angleOf(f);
    const float alpha = a.s / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float a1n = 2.0f * a.c / a0;
    const float a2n = -(1.0f - alpha) / a0;
    switch (kind) {
        case Section::BandPass:
            // Numerator and denominator both reduce to alpha at the centre, so the peak is 1
            // whatever the Q.
            store(block, alpha / a0, 0.0f, -alpha / a0, a1n, a2n);
            break;
        case Section::Notch:
            // The zeros lie on the unit circle at the design angle, so the centre frequency is
            // cancelled completely.
            store(block, 1.0f / a0, -2.0f * a.c / a0, 1.0f / a0, a1n, a2n);
            break;
        case Section::AllPass:
            // The numerator is the denominator with its coefficients in reverse order, which keeps
            // the magnitude at 1 and changes the phase alone.
            store(block, (1.0f - alpha) / a0, -2.0f * a.c / a0, 1.0f, a1n, a2n);
            break;
        case Section::CompensatedLowPass: {
            // Lowers the whole response by the fourth root of q / 0.7 to offset the resonance.
            // With q = 4 the root is about 1.546 and g about 0.647; at kShelfQ or below g stays 1.
            const float g = q > kShelfQ ? 1.0f / std::sqrt(std::sqrt(q * 1.4285715f)) : 1.0f;
            const float b0 = g * (1.0f - a.c) / 2.0f / a0;
            store(block, b0, g * (1.0f - a.c) / a0, b0, a1n, a2n);
            break;
        }
        case Section::SkirtBandPass: {
            // s / 2 equals q * alpha, so unlike the plain band-pass the peak equals Q: 2.5 for q =
            // 2.5.
            const float b0 = (a.s / 2.0f) / a0;
            store(block, b0, 0.0f, -b0, a1n, a2n);
            break;
        }
    }
    return true;
}

// First-order sections; a2n is stored as negative zero.
bool designFirstOrder(SBiquadParams& block, bool highPass, float f) {
    if (!validF(f)) return false;
    const Angle a = angleOf(f);
    // The sum shrinks towards 0 as f nears 0.5. The only caller is designFilter, whose 20000 Hz
    // limit leaves d at about 1 - 0.866 + 0.5 = 0.634.
    const float d = 1.0f + a.c + a.s;
    const float a1n = (1.0f + a.c - a.s) / d;
    if (highPass) {
        store(block, (1.0f + a.c) / d, -(1.0f + a.c) / d, 0.0f, a1n, -0.0f);
    } else {
        store(block, a.s / d, a.s / d, 0.0f, a1n, -0.0f);
    }
    return true;
}

// The low shelf passes DC at A * A = gain and half the engine rate at 1; the high shelf does the
// reverse. With gain 1, A is 1 and the numerator equals the denominator, so the shelf is flat.
bool designShelf(SBiquadParams& block, bool high, float f, float q, float gain) {
    if (!validF(f) || !validQ(q) || !validGain(gain)) return false;
    const Angle a = angleOf(f);
    const float c = a.c;
    const float alpha = a.s / (2.0f * q);
    const float A = std::sqrt(gain);
    const float beta = 2.0f * std::sqrt(A) * alpha;
    if (high) {
        const float a0 = (A + 1.0f) - (A - 1.0f) * c + beta;
        store(block, A * ((A + 1.0f) + (A - 1.0f) * c + beta) / a0,
              -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0,
              A * ((A + 1.0f) + (A - 1.0f) * c - beta) / a0,
              -2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0,
              -((A + 1.0f) - (A - 1.0f) * c - beta) / a0);
    } else {
        const float a0 = (A + 1.0f) + (A - 1.0f) * c + beta;
        store(block, A * ((A + 1.0f) - (A - 1.0f) * c + beta) / a0,
              2.0f * A * ((A - 1.0f) - (A + 1.0f) * c) / a0,
              A * ((A + 1.0f) - (A - 1.0f) * c - beta) / a0,
              2.0f * ((A - 1.0f) + (A + 1.0f) * c) / a0,
              -((A + 1.0f) + (A - 1.0f) * c - beta) / a0);
    }
    return true;
}

}  // namespace

bool isValidFilterDesc(const SFilterDesc& desc) {
    bool usesQ = false;
    bool usesGain = false;
    // Works out which fields the type reads before testing any range, so a NaN in an unused field
    // cannot refuse the descriptor.
    switch (desc.type) {
        case 0:
            return true;
        case 9:
        case 10:
            break;
        case 3:
        case 6:
        case 7:
            usesGain = true;
            break;
        case 8:
        case 14:
        case 15:
            usesQ = true;
            usesGain = true;
            break;
        // Types 1, 2, 4, 5, 11, 12 and 13 arrive here together with everything above 15, so the
        // upper limit has to be tested first.
        default:
            if (desc.type > 15) return false;
            usesQ = true;
            break;
    }
    if (!inRange(desc.frequency, 20.0f, 20000.0f)) return false;
    if (usesQ && !inRange(desc.q, 0.5f, 10.0f)) return false;
    if (usesGain && !inRange(desc.gain, 0.1f, 10.0f)) return false;
    return true;
}

bool designFilter(SBiquadParams& block, const SFilterDesc& desc) {
    if (!isValidFilterDesc(desc)) return false;
    if (desc.type == 0) return designFlat(block);
    const float f = desc.frequency * kPerSample;
    switch (desc.type) {
        case 1:
            return designLowPass(block, f, desc.q);
        case 2:
            return designHighPass(block, f, desc.q);
        case 3:
            return designBandPassGain(block, f, desc.gain);
        case 4:
            return designSection(block, Section::BandPass, f, desc.q);
        case 5:
            return designSection(block, Section::Notch, f, desc.q);
        // Types 6 and 7 ignore desc.q and use the fixed Q; types 14 and 15 run the same design
        // with the descriptor's own.
        case 6:
            return designShelf(block, false, f, kShelfQ, desc.gain);
        case 7:
            return designShelf(block, true, f, kShelfQ, desc.gain);
        case 8:
            return designPeaking(block, f, desc.q, desc.gain);
        case 9:
            return designFirstOrder(block, false, f);
        case 10:
            return designFirstOrder(block, true, f);
        case 11:
            return designSection(block, Section::AllPass, f, desc.q);
        case 12:
            return designSection(block, Section::CompensatedLowPass, f, desc.q);
        case 13:
            return designSection(block, Section::SkirtBandPass, f, desc.q);
        case 14:
            return designShelf(block, false, f, desc.q, desc.gain);
        case 15:
            return designShelf(block, true, f, desc.q, desc.gain);
        default:
            return false;
    }
}

// With f = 0.25 and q = 1, alpha is 0.5 and a0 is 1.5, giving b = 1/3, 2/3, 1/3 and a2n = -1/3.
// The DC gain is then (4/3) / (4/3) = 1.
bool designLowPass(SBiquadParams& block, float f, float q) {
    if (!validF(f) || !validQ(q)) return false;
    const Angle a = angleOf(f);
    const float alpha = a.s / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float b0 = (1.0f - a.c) / 2.0f / a0;
    store(block, b0, (1.0f - a.c) / a0, b0, 2.0f * a.c / a0, -(1.0f - alpha) / a0);
    return true;
}

// Mirrors the low-pass: 1 + c replaces 1 - c and b1 changes sign, so the numerator sums to 0 at DC
// and the gain is 1 at half the engine rate.
bool designHighPass(SBiquadParams& block, float f, float q) {
    if (!validF(f) || !validQ(q)) return false;
    const Angle a = angleOf(f);
    const float alpha = a.s / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float b0 = (1.0f + a.c) / 2.0f / a0;
    store(block, b0, -(1.0f + a.c) / a0, b0, 2.0f * a.c / a0, -(1.0f - alpha) / a0);
    return true;
}

// Alpha is multiplied by A above and divided by A below, so the centre gain is the ratio A * A =
// gain, while DC and half the engine rate stay at 1.
bool designPeaking(SBiquadParams& block, float f, float q, float gain) {
    if (!validF(f) || !validQ(q) || !validGain(gain)) return false;
    const Angle a = angleOf(f);
    const float alpha = a.s / (2.0f * q);
    const float A = std::sqrt(gain);
    const float a0 = 1.0f + alpha / A;
    store(block, (1.0f + alpha * A) / a0, -2.0f * a.c / a0, (1.0f - alpha * A) / a0,
          2.0f * a.c / a0, -(1.0f - alpha / A) / a0);
    return true;
}

// Makes no range or stability check, so the caller answers for a1 and a2 describing a stable
// filter.
void setFilterCoefficients(SBiquadParams& block, float b0, float b1, float b2, float a1, float a2) {
    store(block, b0, b1, b2, -a1, -a2);
}

}  // namespace msnd
