// The character manager's enemy contact: the wand strike and the touch tests, and the encounter
// request for the symbol they find.
#include <cmath>
#include <cstdint>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_enemy.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_enemy.h"
#include "field/state/fm_state_core.h"

namespace fm_character_core_contact_detail {

// The event character id a touched or struck symbol answers to during its encounter.
constexpr std::int32_t kEncounterEventChara = 391;
// Feet and head further apart than this never touch.
constexpr float kTouchHeightBand = 75.0f;
constexpr float kPlayerReachScale = 1.5f;
constexpr float kSymbolReachScale = 1.1f;
// Rows whose High counts 1.3 times in the strike's body centre.
constexpr std::int32_t kRaisedHighFirstRow = 124;
constexpr std::int32_t kRaisedHighLastRow = 127;
constexpr float kRaisedHighScale = 1.3f;

// Brain, activated, AI mode 0 (neither moving in nor leaving) and not refusing.
bool takesPart(const FMEnemy* enemy) {
    return enemy != nullptr && enemy->brain != nullptr && enemy->activated != 0 &&
           enemy->getAiMode() == 0 && !enemy->brain->query13();
}

void describe(FMEnemy* enemy, FMCharacterCore::EnemyContact& out) {
    out.enemy = enemy;
    out.charaId = enemy->charaId;
    out.symbolId = enemy->getSymbolId();
    out.encounterRow = enemy->brain != nullptr ? enemy->brain->getEncounterId() : -1;
    out.kind = enemy->getKind();
    const auto* brain = dynamic_cast<const FMBrainEnemy*>(enemy->brain);
    out.noWandWin = brain != nullptr && brain->behaviour != nullptr ? brain->behaviour->flag : 0;
}

// The data row the strike measures a symbol by: its model's for the event character ids.
std::int32_t strikeRowOf(const FMEnemy& enemy) {
    return isModelRowCharaId(enemy.charaId) ? findCharaByModel(enemy.modelId) : enemy.charaId;
}

// The symbol's position raised to the middle of its body.
Vector4 bodyCentre(const FMEnemy& enemy) {
    const std::int32_t row = strikeRowOf(enemy);
    float high = getCharaHigh(row);
    if (row >= kRaisedHighFirstRow && row <= kRaisedHighLastRow) high *= kRaisedHighScale;
    Vector4 centre = enemy.getPosition();
    centre.y += getCharaBody(row) * (getCharaHeight(row) - high);
    return centre;
}

float distance3(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float groundDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace fm_character_core_contact_detail

bool FMCharacterCore::findStruckEnemy(EnemyContact& out) const {
    namespace d = fm_character_core_contact_detail;
    if (player == nullptr) return false;
    const Vector4 tool = player->getToolPosition();
    FMEnemy* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (FMEnemy* enemy : enemies) {
        if (!d::takesPart(enemy)) continue;
        const float distance = d::distance3(tool, d::bodyCentre(*enemy));
        if (distance > player->actionRange + enemy->collisionRadius) continue;
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) return false;
    d::describe(nearest, out);
    return true;
}

bool FMCharacterCore::findTouchedEnemy(EnemyContact& out) const {
    namespace d = fm_character_core_contact_detail;
    if (player == nullptr) return false;
    if (player->brain != nullptr && player->brain->isJumpStarting()) return false;
    const float reach = player->collisionRadius * d::kPlayerReachScale;
    const Vector4 anchor = player->getAnchorPosition(1);
    const float playerHeight = getCharaHeight(player->charaId);
    FMEnemy* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (FMEnemy* enemy : enemies) {
        if (!d::takesPart(enemy)) continue;
        const Vector4 position = enemy->getPosition();
        // The player's feet above the symbol's head, or its head below the symbol's feet.
        if (anchor.y - (position.y + getCharaHeight(enemy->charaId)) > d::kTouchHeightBand)
            continue;
        if ((anchor.y + playerHeight) - position.y < -d::kTouchHeightBand) continue;
        const float distance = d::groundDistance(anchor, position);
        if (distance > enemy->collisionRadius * d::kSymbolReachScale + reach) continue;
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) return false;
    d::describe(nearest, out);
    return true;
}

bool FMCharacterCore::checkEnemyContact(bool strikeOnly) {
    namespace d = fm_character_core_contact_detail;
    EnemyContact found;
    bool struck = false;
    if (player != nullptr && player->brain != nullptr && player->isInActionWindow())
        struck = findStruckEnemy(found);
    if (!struck && (strikeOnly || !findTouchedEnemy(found))) return false;
    FMICharacter* symbol = findCharacter(found.charaId, found.symbolId);
    if (symbol == nullptr) return false;
    // Forced encounters start through their gimmick or script, never by contact.
    if (symbol->brain != nullptr && symbol->brain->isForceEncount()) return false;
    const bool firstStrike = struck && !(symbol->brain != nullptr && symbol->brain->query12());
    FMStateCore* states = FMStateCore::instance();
    if (states == nullptr) return false;
    // The encounter's event commands reach the symbol by this id.
    if (symbol->chara != nullptr) symbol->chara->charaId = d::kEncounterEventChara;
    states->requestEncount(d::kEncounterEventChara, found.charaId, symbol->iconKey,
                           found.encounterRow, firstStrike ? 1 : 0, found.noWandWin);
    return true;
}
