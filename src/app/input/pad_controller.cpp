// The pad grid cursor: input, auto-repeat, moves with wrap and paging, scroll top, sounds.
#include "app/input/pad_controller.h"

namespace vantor {

void setPadControllerCommand(std::uint32_t, std::int32_t) {}
std::int32_t getPadControllerCommand(std::uint32_t) { return -1; }
VNPadController::VNPadController() = default;
VNPadController::VNPadController(std::int32_t, std::int32_t, const char*) {}
VNPadController::VNPadController(std::int32_t, const char*) {}
std::int32_t VNPadController::update(float) { return PAD_RESULT_NONE; }
void VNPadController::setGridSize(std::int32_t, std::int32_t, const char*) {}
void VNPadController::restart() {}
void VNPadController::setButtonEnabled(std::uint32_t, bool, const char*) {}
bool VNPadController::isButtonEnabled(std::uint32_t) const { return false; }
void VNPadController::setLabel(std::uint32_t, const char*) {}
void VNPadController::enableCell(std::int32_t, std::int32_t) {}
void VNPadController::disableCell(std::int32_t, std::int32_t) {}
void VNPadController::clampCursor() {}
void VNPadController::refresh() {}
void VNPadController::resetToSelectable() {}
bool VNPadController::moveBy(std::int32_t, std::int32_t, bool, std::int32_t) { return false; }
bool VNPadController::moveOne(std::int32_t, std::int32_t, bool) { return false; }
bool VNPadController::readInput(std::uint32_t, bool) { return false; }
void VNPadController::playSound(std::uint32_t) {}
std::uint8_t VNPadController::getCell(std::int32_t, std::int32_t) const { return 0; }
bool VNPadController::isSelectable(std::int32_t, std::int32_t) const { return false; }

}  // namespace vantor
