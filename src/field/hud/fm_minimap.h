// The field minimap: a panel with the current map's terrain picture and one symbol per map
// change point, gathering point, box, person, shopkeeper, enemy and the player, all hanging
// under the rotating "terrain" node, and the gathering level lit as up to five parts of the
// frame. The field world makes it with itself, rebuilds its symbols on every map entry, updates
// and draws it with the HUD; a deleted gimmick or character takes its symbol with it.
//
// Symbols follow their gimmick or character through a pointer: whoever deletes one calls
// removeSymbolOf first. A missing layout node leaves what needs it inert. The map entry's, the
// gathering level's and the symbol removals' calls are also recorded in `calls` (bounded).
// updateTransforms may run on a worker thread while the game thread waits; every other
// operation runs on the game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class EffectManager;
class EzEffectPlayer;
class FMGimmick;
class FMICharacter;
class FMIElement;
class FMMinimap;
namespace mgfx {
class IMemoryAllocator;
}
namespace vantor {
class UIAnimCtrl;
class UIDataBase;
class UIImage;
class UINode;
}  // namespace vantor

// One symbol: a clone of its template under "terrain".
class FMMapSymbol {
public:
    FMMapSymbol(FMMinimap* owner, vantor::UINode* symbolNode) : minimap(owner), node(symbolNode) {}
    virtual ~FMMapSymbol() = default;
    FMMapSymbol(const FMMapSymbol&) = delete;
    FMMapSymbol& operator=(const FMMapSymbol&) = delete;

    virtual void update(float /*dt*/) {}
    // The followed gimmick or character; null for none.
    virtual const FMIElement* getTarget() const { return nullptr; }
    // The vector times 2/3.
    virtual Vector4 toPanelScale(const Vector4& v) const;
    // The node position of a world position: scaled, less the origin, to panel scale, less half
    // the picture (y is not used).
    Vector4 project(const Vector4& world) const;

    FMMinimap* minimap;    // the owner
    vantor::UINode* node;  // the layout's
};

// A person or an enemy: shown at its position while active and talkable.
class FMMapSymbolCharacter : public FMMapSymbol {
public:
    FMMapSymbolCharacter(FMMinimap* owner, vantor::UINode* symbolNode, FMICharacter* followed)
        : FMMapSymbol(owner, symbolNode), character(followed) {}
    void update(float dt) override;
    const FMIElement* getTarget() const override;

    FMICharacter* character;  // not owned
};

// The player's arrow: a character symbol turned with the player.
class FMMapSymbolPlayer : public FMMapSymbolCharacter {
public:
    using FMMapSymbolCharacter::FMMapSymbolCharacter;
    void update(float dt) override;
};

// A gimmick: placed once, shown exactly while the gimmick is active.
class FMMapSymbolGimmick : public FMMapSymbol {
public:
    FMMapSymbolGimmick(FMMinimap* owner, vantor::UINode* symbolNode, FMGimmick* followed);
    void update(float dt) override;
    const FMIElement* getTarget() const override;

    FMGimmick* gimmick;  // not owned
};

class FMMinimap {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_field/uil_z64_fm_minimap.xml";
    static constexpr const char* kEffectPath = "Saves/ez_eff_player/field.xml";
    static constexpr std::int32_t kMapCount = 336;
    static constexpr std::int32_t kPartCount = 5;
    static constexpr std::int32_t kPartSe = 291;

    // Loads the layout (a failed read of it, its style or a texture is named on standard
    // error).
    FMMinimap();
    // The symbols, the effect pair and the layout.
    ~FMMinimap();
    FMMinimap(const FMMinimap&) = delete;
    FMMinimap& operator=(const FMMinimap&) = delete;

    // The effect pair (made on the first call), the player on the manager, its timeline read,
    // no instance running.
    void loadEffects();
    // Maps 0 and 10..15 never show the panel.
    void setShown(bool on);
    bool isShown() const { return shown != 0; }
    // The terrain picture, the panel placement and rotation of the map; nothing outside 0..335
    // or while the application is quitting.
    void setMap(std::int32_t index);
    void clearSymbols();
    // The gimmicks', people's and enemies' symbols, then the player's, in that order.
    void buildSymbols();
    // Only while shown: symbols, layout animations, effects.
    void update(float dt);
    void draw();
    void updateTransforms();
    // The first symbol following the gimmick or character goes, with its node.
    void removeSymbolOf(const FMIElement* target);
    // Gathering part 0..4 lit; unless reverse, the effect at "eff_pos" (and sound 291 past the first).
    void lightCollectPart(std::int32_t index, bool reverse);

    const std::vector<FMMapSymbol*>& getSymbols() const { return symbols; }
    vantor::UIDataBase* getLayout() const { return layout; }
    EzEffectPlayer* getEffectPlayer() const { return effectPlayer; }

    std::uint8_t shown = 0;
    std::int32_t mapIndex = -1;
    float originX = 0.0f;
    float originZ = 0.0f;
    float minimapScale = 1.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    FMCallLog calls;

private:
    struct Part {
        vantor::UIImage* image[3] = {nullptr, nullptr, nullptr};  // off, on, on_light
        vantor::UIAnimCtrl* control[3] = {nullptr, nullptr, nullptr};
    };

    void findNodes();
    // A clone of the template under "terrain", its image centred; null without either.
    vantor::UINode* cloneSymbol(vantor::UINode* pattern);
    void addSymbol(FMMapSymbol* symbol);

    vantor::UIDataBase* layout = nullptr;
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    std::vector<FMMapSymbol*> symbols;  // owned
    EffectManager* effectManager = nullptr;
    EzEffectPlayer* effectPlayer = nullptr;

    vantor::UINode* m_terrain = nullptr;
    vantor::UIImage* m_terrainImage = nullptr;
    vantor::UIImage* m_background = nullptr;
    vantor::UINode* m_minimapNode = nullptr;
    vantor::UINode* m_effectPosition = nullptr;  // under "part_on_light"
    vantor::UINode* m_playerPattern = nullptr;
    vantor::UINode* m_monsterPattern = nullptr;
    vantor::UINode* m_npcPattern = nullptr;
    vantor::UINode* m_shopPattern = nullptr;
    vantor::UINode* m_fieldChangePattern = nullptr;
    vantor::UINode* m_worldChangePattern = nullptr;
    vantor::UINode* m_collectPattern = nullptr;
    vantor::UINode* m_boxPattern = nullptr;
    Part m_parts[kPartCount];
};
