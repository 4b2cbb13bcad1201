// The global float curve that the character scripts start.
#include "scene/curve/global_float_curve.h"

#include "scene/curve/envelope.h"

namespace vantor {
namespace {

// Keeps one float curve, built at the first start, and beside it a copy of its value taken when a
// start goes through. A start during a run is dropped whole, so the current ends and factor stay.
VNCurve<float>* g_globalFloatCurve = nullptr;
float g_globalFloatCurveValue = 0.0f;

}  // namespace

void setGlobalFloatCurve(float from, float to, std::int32_t curve, float factor) {
    if (g_globalFloatCurve == nullptr) g_globalFloatCurve = new VNCurve<float>();
    if (g_globalFloatCurve->isRunning()) return;
    g_globalFloatCurve->start(curve, from, to, factor);
    g_globalFloatCurveValue = g_globalFloatCurve->evaluate();
}

bool isGlobalFloatCurveRunning() {
    return g_globalFloatCurve != nullptr && g_globalFloatCurve->isRunning();
}

float getGlobalFloatCurveValue() { return g_globalFloatCurveValue; }

void releaseGlobalFloatCurve() {
    // delete does nothing on null, so a release before any start needs no test.
    delete g_globalFloatCurve;
    g_globalFloatCurve = nullptr;
    g_globalFloatCurveValue = 0.0f;
}

}  // namespace vantor
