// The enemy brain's geometry: what the symbol sees, and the points it walks to (within its
// ground, away from the player, beyond the player).
#include <cmath>
#include <cstdint>

#include "app/memory/random.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_enemy.h"
#include "field/script/fm_brain_enemy.h"
#include "gfx/model/gfx_math.h"

namespace fm_brain_enemy_sight {

constexpr float kCentimetres = 100.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
// The paths the symbol sees along are cast with this collision mask.
constexpr std::uint32_t kSightMask = 7;
constexpr int kPointTries = 65;
constexpr std::int32_t kRandMax = 32767;
constexpr float kBehindNearest = 1.0f;
constexpr float kBehindFarthest = 3.0f;
constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};

// The z axis turned by the y angle of the character's brain rotation (0 without a brain).
Vector4 facingOf(const FMICharacter& chara) {
    return matrixRotationY(chara.getBrainRotation().y).rotateVector({0.0f, 0.0f, 1.0f, 0.0f});
}

float clampedDot(float dot) {
    if (dot > 0.999999f) return 1.0f;
    if (dot < -0.999999f) return -1.0f;
    return dot;
}

// The player's position; the origin without a player.
Vector4 playerPosition() {
    const FMCharacterCore* core = FMCharacterCore::instance();
    const FMPlayer* player = core != nullptr ? core->getPlayer() : nullptr;
    return player != nullptr ? player->getPosition() : kZero;
}

// The unit vector from `from` toward `to` over x, y and z; zero when they coincide.
Vector4 unitToward(const Vector4& from, const Vector4& to) {
    const Vector4 d{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f) return kZero;
    return {d.x / length, d.y / length, d.z / length, 0.0f};
}

// A draw over the generator's whole range, spread evenly over [-1, 1]: a 15-bit generator
// never reaches the upper half of a 16-bit signed span.
float signedUnitDraw() {
    const std::int32_t r = vantor::randomIntRange(0, kRandMax) * 2 - kRandMax;
    return static_cast<float>(r) / static_cast<float>(kRandMax);
}

}  // namespace fm_brain_enemy_sight

namespace ebs = fm_brain_enemy_sight;

bool FMBrainEnemy::viewTest(const Vector4& point, float range, float halfAngle,
                            bool ignoreAngle) const {
    if (chara == nullptr) return false;
    const Vector4 own = chara->getPosition();
    const float dx = point.x - own.x;
    const float dz = point.z - own.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 == 0.0f) return false;
    const float distance = std::sqrt(d2);
    const Vector4 facing = ebs::facingOf(*chara);
    const float dot = ebs::clampedDot((facing.x * dx + facing.z * dz) / distance);
    const float angle = std::acos(dot) * ebs::kDegreesPerRadian;
    if (!ignoreAngle && angle > halfAngle) return false;
    const float reach = range * ebs::kCentimetres;
    if (d2 > reach * reach) return false;
    return !chara->isPathBlocked(point, ebs::kSightMask);
}

bool FMBrainEnemy::isRangeIn(const Vector4& point) const {
    if (!isMaxRangeIn(point)) return false;
    float range = behaviour->sight;
    if (const FMCharacterCore* core = FMCharacterCore::instance();
        core != nullptr && core->auraActive != 0) {
        range = static_cast<float>(core->auraStrength) / 100.0f * range;
    }
    return viewTest(point, range, behaviour->viewAngle * 0.5f, forceEncount != 0);
}

Vector4 FMBrainEnemy::pickRangePoint() const {
    if (placement == nullptr || behaviour == nullptr) return ebs::kZero;
    const float c = ebs::kCentimetres;
    const float homeX = placement->position[0] * c;
    const float homeZ = placement->position[2] * c;
    const float roam = behaviour->roamRadius * c;
    const float leash = behaviour->leashRadius * c;
    // Height as stored, as the walk's target keeps it.
    Vector4 point{homeX, placement->position[1], homeZ, 0.0f};
    for (int i = 1; i <= ebs::kPointTries; ++i) {
        point.x = homeX + ebs::signedUnitDraw() * roam;
        point.z = homeZ + ebs::signedUnitDraw() * roam;
        const bool inside = point.x >= homeX - leash && point.x <= homeX + leash &&
                            point.z >= homeZ - leash && point.z <= homeZ + leash;
        if (inside) break;
    }
    return point;
}

Vector4 FMBrainEnemy::pickEscapePoint(const Vector4& from, float spreadDegrees, float moveRange,
                                      float maxRange) const {
    if (chara == nullptr) return ebs::kZero;
    // The direction straight behind the facing, with its side (an arc cosine would fold the
    // facings toward +x onto those toward -x), the spread centred on it.
    const Vector4 facing = ebs::facingOf(*chara);
    const float behind = std::atan2(-facing.x, -facing.z) * ebs::kDegreesPerRadian;
    const float base = behind - spreadDegrees * 0.5f;
    const float leash = maxRange * ebs::kCentimetres;
    Vector4 point = from;
    for (int i = 0; i < ebs::kPointTries; ++i) {
        const float angle = base + vantor::randomFloatRange(0.0f, spreadDegrees);
        const float distance = vantor::randomFloatRange(moveRange * 50.0f, moveRange * 100.0f);
        float sine = 0.0f;
        float cosine = 1.0f;
        fastSinCos(angle * ebs::kRadiansPerDegree, &sine, &cosine);
        point = {from.x + sine * distance, from.y, from.z + cosine * distance, from.w};
        if (std::fabs(point.x - from.x) <= leash && std::fabs(point.z - from.z) <= leash) break;
    }
    return point;
}

Vector4 FMBrainEnemy::pointBehindPlayer() const {
    if (chara == nullptr) return ebs::kZero;
    const Vector4 player = ebs::playerPosition();
    const Vector4 u = ebs::unitToward(chara->getPosition(), player);
    const float distance =
        vantor::randomFloatRange(ebs::kBehindNearest, ebs::kBehindFarthest) * ebs::kCentimetres;
    return {player.x + u.x * distance, player.y + u.y * distance, player.z + u.z * distance,
            player.w};
}

Vector4 FMBrainEnemy::getPositionToPlayerBehind() const {
    if (behaviour == nullptr) return ebs::kZero;
    return pointBehindPlayer();
}

Vector4 FMBrainEnemy::getPositionToPlayerEscape(float spreadDegrees) const {
    if (behaviour == nullptr || chara == nullptr) return ebs::kZero;
    return pickEscapePoint(chara->getPosition(), spreadDegrees, behaviour->roamRadius,
                           behaviour->leashRadius);
}

Vector4 FMBrainEnemy::getPositionToPlayerLeave(float distance) const {
    if (chara == nullptr) return ebs::kZero;
    const Vector4 own = chara->getPosition();
    const Vector4 away = ebs::unitToward(ebs::playerPosition(), own);
    const float length = distance * ebs::kCentimetres;
    return {own.x + away.x * length, own.y + away.y * length, own.z + away.z * length, own.w};
}

Vector4 FMBrainEnemy::getRandomRangePosition() const {
    if (placement == nullptr || behaviour == nullptr) return ebs::kZero;
    return pickRangePoint();
}
