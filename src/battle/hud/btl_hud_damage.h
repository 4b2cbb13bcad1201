// The damage numbers and tags: clones of the "damage" and "tag" templates of the main layout
// that follow a point of their character on screen inside the safe area, fanned out and
// staggered when several pop up for one character in one frame, deleted once their life and
// start animation are over. Every request is also kept (the latest kKept) for the battle's
// trace and the tests, with or without a layout. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/btl_hud.h"

class BtlChara;
class BtlContext;

namespace vantor {
class UIDataBase;
}

// Number types of the pop-ups.
enum BtlNumberType : std::int32_t {
    kBtlNumberHpDamage = 0,
    kBtlNumberMpDamage = 1,
    kBtlNumberHpHeal = 3,
    kBtlNumberMpHeal = 4,
};

struct BtlHudShown {
    std::int32_t charaId = -1;
    std::int32_t value = 0;  // the number, or the tag
    std::int32_t type = 0;   // the number type; -1 for a tag
    std::int32_t colour = -1;
};

class BtlHudDamage : public BtlHud {
public:
    static constexpr std::size_t kKept = 64;

    BtlHudDamage(vantor::UINode* root, vantor::UIDataBase* layout, BtlContext* battle);
    ~BtlHudDamage() override;
    bool update(float dt) override;
    void open() override {}
    void close() override {}

    // A number over the character: HP types 0, 3 (and any other, shown as a loss) in digits
    // laid out right to left, MP types 1 and 4 as one text. colourKind 4, 5 and 6 tint an HP loss.
    void showNumber(std::int32_t value, std::int32_t type, BtlChara* chara,
                    std::int32_t colourKind = -1);
    // A picture tag over the character: image tag of "tag_prim".
    void showTag(std::int32_t tag, BtlChara* chara, std::int32_t ignored = 0);
    std::size_t popupCount() const;
    // The clone of the live pop-up at index (creation order); null outside.
    vantor::UINode* popupNode(std::size_t index) const;

    // The latest requests, oldest first; the oldest go once more than kKept are held.
    std::vector<BtlHudShown> shown;
    // Requests so far, with or without a root.
    std::int32_t numbers = 0;
    std::int32_t tags = 0;
    // Seconds since the last pop-up spawned; the damage layer sets it to 1.0 after a target.
    float sinceLastSpawn = 0.0f;

    vantor::UIDataBase* layout;
    BtlContext* battle;

private:
    struct Popup;
    enum SpawnKind : std::int32_t { kSpawnNumber = 0, kSpawnTag = 2 };

    void keep(const BtlHudShown& entry);
    // A clone of the named template under the layout's root, named by the serial; null when
    // the template is missing or the layout is full.
    vantor::UINode* cloneTemplate(const char* name);
    void spawn(vantor::UINode* node, BtlChara& chara, std::int32_t kind);

    std::vector<std::unique_ptr<Popup>> m_popups;
    std::int32_t m_serial = 0;
};
