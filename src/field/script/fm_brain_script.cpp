// The brain's script-facing forms: the vector operations over Vector3 values, the virtual slots
// reached through the virtual table.
#include "field/script/fm_brain.h"

using nspSQ::ScriptVector3;

// The getters share this form: call the native function, wrap its Vector4 and return the wrapper
// by value. No state is kept here.
ScriptVector3 FMIBrain::scriptGetCustomPos() const { return ScriptVector3(getCustomPos()); }
void FMIBrain::scriptSetCustomPos(const ScriptVector3& value) { setCustomPos(value.toVector4()); }
ScriptVector3 FMIBrain::scriptGetCustomRot() const { return ScriptVector3(getCustomRot()); }
void FMIBrain::scriptSetCustomRot(const ScriptVector3& value) { setCustomRot(value.toVector4()); }
ScriptVector3 FMIBrain::scriptGetPosition() const { return ScriptVector3(getPosition()); }
ScriptVector3 FMIBrain::scriptGetRotation() const { return ScriptVector3(getRotation()); }
ScriptVector3 FMIBrain::scriptGetScale() const { return ScriptVector3(getScale()); }
// The value is passed on untouched, and movePosition treats it as a speed despite its name: 100
// units with a value of 50 take 2 s.
void FMIBrain::scriptMovePosition(const ScriptVector3& target, float time) {
    movePosition(target.toVector4(), time);
}
// Here time is in seconds, and the target is in radians, unlike moveRotationY, which takes
// degrees.
void FMIBrain::scriptMoveRotation(const ScriptVector3& target, float time) {
    moveRotation(target.toVector4(), time);
}
void FMIBrain::scriptMoveScale(const ScriptVector3& target, float time) {
    moveScale(target.toVector4(), time);
}
void FMIBrain::scriptSetPosition(const ScriptVector3& position) {
    setPosition(position.toVector4());
}
ScriptVector3 FMIBrain::scriptGetPositionToPlayerBehind() const {
    return ScriptVector3(getPositionToPlayerBehind());
}
ScriptVector3 FMIBrain::scriptGetPositionToPlayerEscape(float spreadDegrees) const {
    return ScriptVector3(getPositionToPlayerEscape(spreadDegrees));
}
ScriptVector3 FMIBrain::scriptGetPositionToPlayerLeave(float distance) const {
    return ScriptVector3(getPositionToPlayerLeave(distance));
}
ScriptVector3 FMIBrain::scriptGetRandomRangePosition() const {
    return ScriptVector3(getRandomRangePosition());
}
// The slot is virtual, so the answer depends on the brain behind the call: the base gives zero,
// while a person brain with a record gives its placed position.
ScriptVector3 FMIBrain::scriptGetOriginPosition() const {
    return ScriptVector3(getOriginPosition());
}
ScriptVector3 FMIBrain::scriptGetOriginRotation() const {
    return ScriptVector3(getOriginRotation());
}
// The base brain answers false for this and for the wider test below.
bool FMIBrain::scriptIsRangeIn(const ScriptVector3& position) const {
    return isRangeIn(position.toVector4());
}
bool FMIBrain::scriptIsMaxRangeIn(const ScriptVector3& position) const {
    return isMaxRangeIn(position.toVector4());
}
