// Fixed presentation pieces. (Being built.)
#include "battle/btl_presentation.h"

std::vector<std::int32_t> presentAttack(BtlContext*, std::int32_t, bool) { return {}; }
bool presentItemUse(BtlContext*, const vantor::ItemInstance&, std::int32_t) { return false; }
void resetActorPose(BtlContext*, BtlChara&) {}
std::int32_t showPartyMemberMotion(BtlContext*, BtlChara&) { return 0; }
void showHitCamera(BtlContext*, std::int32_t, std::int32_t) {}
void reviveFallenMembers(BtlContext*) {}
bool isCharaEventIdle(const BtlChara&) { return true; }
std::vector<std::int32_t> resetActorPoseList() { return {}; }
std::vector<std::int32_t> partyMemberMotionList() { return {}; }
std::vector<std::int32_t> hitCameraList(std::int32_t, std::int32_t) { return {}; }
std::int32_t itemSkillOf(std::int32_t) { return -1; }
float charaFactor(const BtlChara&) { return 1.0f; }
float distanceBeyond500(const float[4]) { return 0.0f; }
std::int32_t partyMemberFlag(std::int32_t) { return 0; }
void sumEquipParameters(const std::vector<const std::int32_t*>&, std::int32_t[40]) {}
std::int32_t battleMapValue(std::int32_t) { return 0; }
void setBattleMapValue(std::int32_t, std::int32_t) {}
void clearBattleMap() {}
