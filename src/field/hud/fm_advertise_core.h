// Provisional: the least field HUD advertise core: the emotion icons shown over characters, the
// button help, the gimmick icons and the map-change notice.
//
// Two maps of emotion icons: one keyed by character id, one keyed by an enemy symbol's key;
// setting an icon for a key replaces the key's icon. The button help remembers the id shown (id
// 999 is the talk help); the gimmick icons are kept by gimmick id with their icon and visible
// flag; the map-change notice remembers the gimmick id it shows. Every call but the queries and
// the emotion icons is recorded in `calls`. Exists while constructed; null outside a field. Game
// thread only.
#pragma once

#include <cstdint>
#include <map>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

class FMICharacter;

class FMAdvertiseCore : public vantor::VNSingleton<FMAdvertiseCore> {
public:
    // The button-help id of the talk help.
    static constexpr std::int32_t kTalkHelpId = 999;

    struct EmotionIcon {
        std::int32_t kind = 0;
        FMICharacter* owner = nullptr;  // not owned
        std::int32_t flag = 0;
    };
    struct GimmickIcon {
        std::int32_t icon = 0;
        bool visible = true;
    };

    FMAdvertiseCore() : VNSingleton(this) {}
    ~FMAdvertiseCore() override = default;

    // The HUD layouts and logs.
    void load();
    void release();
    void update(float dt);
    void draw();

    // Shows the help of the id (second -1: one icon).
    void showButtonHelp(std::int32_t id, std::int32_t icon, std::int32_t second);
    // Removes the help; a talk help stays unless forced.
    void hideButtonHelp(bool force);
    // Removes only a talk help.
    void hideTalkHelp();
    // The player's prompt icon is the help above: removed as hideButtonHelp does (recorded as
    // its own call).
    void hidePromptIcon(bool force);
    // -1 while no help is shown.
    std::int32_t buttonHelpId() const { return m_helpId; }

    void setMap(std::int32_t map);
    void resetForMap();
    void setDisplayTime(float seconds);
    void showPartyPanel(bool shown);

    bool hasGimmickIcon(std::int32_t id) const;
    // Creates the id's icon when none exists and sets its icon.
    void addGimmickIcon(std::int32_t id, std::int32_t icon);
    // Nothing without an icon for the id.
    void setGimmickIconVisible(std::int32_t id, bool visible);
    void removeGimmickIcon(std::int32_t id);
    const std::map<std::int32_t, GimmickIcon>& gimmickIcons() const { return m_gimmickIcons; }

    // The map-change notice of a gimmick: shown with its text for the id; hidden only for the
    // id it holds. -1 while no notice holds an id.
    void showMapChangeInfo(std::int32_t id, const char* text);
    void hideMapChangeInfo(std::int32_t id);
    std::int32_t mapChangeInfoId() const { return m_changeInfoId; }
    // The guide (the map-change notice) back to holding no id.
    void resetGuide();

    void setEmotionIcon(std::int32_t charaId, std::int32_t kind, FMICharacter* owner,
                        std::int32_t flag);
    void removeEmotionIcon(std::int32_t charaId);
    // removeEmotionIcon, recorded.
    void removeCharacterEmotion(std::int32_t charaId);
    void setKeyedEmotionIcon(std::int32_t key, std::int32_t kind, FMICharacter* owner);
    void removeKeyedEmotionIcon(std::int32_t key);

    const std::map<std::int32_t, EmotionIcon>& emotionIcons() const { return m_icons; }
    const std::map<std::int32_t, EmotionIcon>& keyedEmotionIcons() const { return m_keyed; }

    FMCallLog calls;

private:
    void dropHelp(bool force);

    std::map<std::int32_t, EmotionIcon> m_icons;
    std::map<std::int32_t, EmotionIcon> m_keyed;
    std::map<std::int32_t, GimmickIcon> m_gimmickIcons;
    std::int32_t m_helpId = -1;
    std::int32_t m_changeInfoId = -1;
};
