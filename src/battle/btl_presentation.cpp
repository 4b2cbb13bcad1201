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
