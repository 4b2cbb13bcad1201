// The program's one global float curve: scripts start it from a stored curve (or an easing
// number) between two values; it is not restarted while it runs. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

// Unless the curve is running, starts it from curve number `curve` between from and to (key
// times scaled by factor, or factor seconds for an easing number) and evaluates its first value.
void setGlobalFloatCurve(float from, float to, std::int32_t curve, float factor);
bool isGlobalFloatCurveRunning();
// The value last evaluated (0 before the first start).
float getGlobalFloatCurveValue();
// Frees the curve and its keys; the next start builds it anew.
void releaseGlobalFloatCurve();

}  // namespace vantor
