// The DirectInput game pad: creation, polls, reads, key-log records and the pad registry.
#include "app/input/standard_devices.h"

namespace mgfx {

// Answers as a pad that is not there: the poll fails, no button is held or pressed, the sticks
// rest at zero, and creation yields null.
void CDX9StandardPad::onFinalRelease() {}
bool CDX9StandardPad::poll() { return false; }
bool CDX9StandardPad::isHeld(std::uint32_t) const { return false; }
bool CDX9StandardPad::isPressed(std::uint32_t) const { return false; }
// Both outputs are written without a check, here and in the three stick reads below, so the caller
// passes two valid pointers.
void CDX9StandardPad::getLeftStick(std::int32_t* x, std::int32_t* y) const { *x = *y = 0; }
void CDX9StandardPad::getRightStick(std::int32_t* x, std::int32_t* y) const { *x = *y = 0; }
void CDX9StandardPad::getLeftStickF(float* x, float* y) const { *x = *y = 0.0f; }
void CDX9StandardPad::getRightStickF(float* x, float* y) const { *x = *y = 0.0f; }
// Kept exactly as given, with no clamp to a range.
void CDX9StandardPad::setDeadZone(float fraction) { m_deadZone = fraction; }
void CDX9StandardPad::packRecord(const S_DX9_PAD_STATE&, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::uint8_t[kPadRecordBytes]) {}
void CDX9StandardPad::unpackRecord(const std::uint8_t[kPadRecordBytes], S_DX9_PAD_STATE*) {}
CDX9StandardPad* createStandardPad(const S_DX9_INPUT_CREATE_PARAM*) { return nullptr; }
std::uint32_t getOpenPadCount() { return 0; }

}  // namespace mgfx
