// The numeric stepper: a value stepped between bounds with accelerating auto-repeat.
#include "app/input/pad_controller.h"

namespace vantor {

VNPadControllerNo::VNPadControllerNo() = default;
VNPadControllerNo::VNPadControllerNo(float, float, float, float, const char*) {}
std::int32_t VNPadControllerNo::update(float) { return PAD_RESULT_NONE; }
void VNPadControllerNo::setRange(float, float, float, float, const char*) {}
void VNPadControllerNo::setValue(float) {}
bool VNPadControllerNo::stepBy(std::int32_t, bool) { return false; }

}  // namespace vantor
