// The field's head-up display: its four layouts, the elements that live in them, the map-name
// banner, the emotion icons over characters and enemies, the icons over gimmicks and the prompt
// icon over the player.
//
// One instance, made by the element core: initialize at the start of a field visit, update and
// draw every frame, finalize at its end. Icons are made on demand by the registry operations and
// live until removed or finalized; an operation on a key without an icon does nothing. The
// prompt icon belongs to one id at a time (999 the talk prompt) and is made again when the id
// changes. A layout that cannot be read is named on standard error and its elements stay inert;
// the HUD's style or a texture that cannot be read is named too and its images draw blank.
// updateTransforms touches only the four layouts' transforms and may run on a worker thread;
// everything else runs on the game thread.
#pragma once

#include <cstdint>
#include <map>

#include "app/memory/singleton.h"
#include "field/hud/fm_advertise.h"

class FMChangeInfo;
class FMICharacter;
class FMIconEmotion;
class FMIconGimmick;
class FMItemImageLog;
class FMMarquee;
class FMProgressNotice;
class FMSquadStatus;
class FMTweetLog;
namespace vantor {
class UIText;
}

class FMAdvertiseCore : public vantor::VNSingleton<FMAdvertiseCore> {
public:
    static constexpr std::int32_t kTalkPromptId = 999;
    static constexpr const char* kAdvertiseLayout1Path =
        "Saves/ui/z64_field/uil_z64_fm_advertise01.xml";
    static constexpr const char* kAdvertiseLayout2Path =
        "Saves/ui/z64_field/uil_z64_fm_advertise02.xml";
    static constexpr const char* kAdvertiseLayout3Path =
        "Saves/ui/z64_field/uil_z64_fm_advertise03.xml";
    static constexpr const char* kMemberStatusLayoutPath =
        "Saves/ui/z64_field/uil_z64_fm_member_status.xml";
    // The banner's hold after a map entry, its resting x, its eased approach (of the remaining
    // distance per second), the x it slides out to and its slide speed.
    static constexpr float kMapNameHoldSeconds = 2.5f;
    static constexpr float kBannerRestX = 964.0f;
    static constexpr float kBannerEase = 10.0f;
    static constexpr float kBannerOutX = 1290.0f;
    static constexpr float kBannerSlideSpeed = 4000.0f;

    // An emotion icon and the type it was last given.
    struct EmotionIcon {
        FMIconEmotion* icon = nullptr;  // owned
        std::int32_t type = -1;
    };
    using EmotionIcons = std::map<std::int32_t, EmotionIcon>;
    using GimmickIcons = std::map<std::int32_t, FMIconGimmick*>;

    FMAdvertiseCore() : VNSingleton(this) {}
    // finalize.
    ~FMAdvertiseCore() override;
    FMAdvertiseCore(const FMAdvertiseCore&) = delete;
    FMAdvertiseCore& operator=(const FMAdvertiseCore&) = delete;

    // ---- life cycle and frame
    // The four layouts loaded in order, then the elements; a second call finalizes first.
    void initialize();
    void finalize();
    bool update(float dt);
    // The four layouts rendered in order.
    bool draw();
    bool updateTransforms();

    // ---- map-name banner
    // The map record's display name; an index outside the table changes nothing.
    void setMapName(std::int32_t mapIndex);
    // Eases the banner in towards x 964 (a name shown, no slide-out), else slides it out to
    // x 1290 and hides it there. Only x changes.
    void updateMapNameBanner(bool slideOut, float dt);
    void setMapNameHoldTime(float seconds) { m_mapNameHoldTime = seconds; }
    float mapNameHoldTime() const { return m_mapNameHoldTime; }
    vantor::UINode* mapNameNode() const;
    vantor::UIText* mapNameText() const;

    // ---- emotion icons over characters (by character id) and enemies (by symbol key)
    // Made switched off when missing, then given the type and owner.
    void setCharacterEmotion(std::int32_t key, std::int32_t type, FMICharacter* character);
    void setEnemyEmotion(std::int32_t key, std::int32_t type, FMICharacter* character);
    void removeCharacterEmotion(std::int32_t key);
    void removeEnemyEmotion(std::int32_t key);
    void setCharacterEmotionEnabled(std::int32_t key, bool on, bool force);
    void setEnemyEmotionEnabled(std::int32_t key, bool on, bool force);
    const EmotionIcons& characterIcons() const { return m_characterIcons; }
    const EmotionIcons& enemyIcons() const { return m_enemyIcons; }

    // ---- icons over gimmicks (by gimmick id)
    // Made when missing, given the kind and placed at once.
    void setGimmickIcon(std::int32_t key, std::int32_t kind);
    void removeGimmickIcon(std::int32_t key);
    bool hasGimmickIcon(std::int32_t key) const { return m_gimmickIcons.count(key) != 0; }
    void setGimmickIconEnabled(std::int32_t key, bool on, bool force);
    // A ping-pong from 1 to 0 and back, the period per half cycle; an icon already blinking
    // keeps its blink.
    void startGimmickIconBlink(std::int32_t key, float period);
    // Back to a constant 1.
    void stopGimmickIconBlink(std::int32_t key);
    FMIconGimmick* gimmickIcon(std::int32_t key) const;
    const GimmickIcons& gimmickIcons() const { return m_gimmickIcons; }

    // ---- the prompt icon over the player
    // A new id replaces the icon (one balloon, or a double balloon when secondType is not -1)
    // and places it at once; the same id changes nothing.
    void setPromptIcon(std::int32_t id, std::int32_t type, std::int32_t secondType);
    // Unforced, the talk prompt stays.
    void hidePromptIcon(bool force);
    void hideTalkPromptIcon();
    void setPromptIconEnabled(std::int32_t id, bool on, bool force);
    // -1 while none.
    std::int32_t promptIconId() const { return m_promptIconId; }
    FMIconEmotion* promptIcon() const { return m_promptIcon; }

    // ---- guide text
    void showGuide(std::int32_t key, const char* text);
    void hideGuide(std::int32_t key);
    void resetGuide();

    // ---- layouts and elements (null outside initialize .. finalize)
    vantor::UIDataBase* advertiseLayout1() const { return m_layouts[0]; }
    vantor::UIDataBase* advertiseLayout2() const { return m_layouts[1]; }
    vantor::UIDataBase* advertiseLayout3() const { return m_layouts[2]; }
    vantor::UIDataBase* memberStatusLayout() const { return m_layouts[3]; }
    FMChangeInfo* changeInfo() const { return m_changeInfo; }
    FMItemImageLog* itemImageLog() const { return m_itemImageLog; }
    FMTweetLog* tweetLog() const { return m_tweetLog; }
    // Whether the remark log still shows a remark (the party's remarks wait for it).
    bool isTweetShowing() const;
    FMMarquee* marquee() const { return m_marquee; }
    FMSquadStatus* squadStatus() const { return m_squadStatus; }
    FMProgressNotice* progressNotice() const { return m_progressNotice; }

    // Tests: puts a log element made with vantor::newObject in place of the item image log
    // (owned from then on; the old one is deleted).
    enum class LogSlot : std::int32_t { kItemImageLog };
    void replaceLog(LogSlot slot, FMItemImageLog* element);
    // Tests: the same for the marquee and the remark log.
    void replaceMarquee(FMMarquee* element);
    void replaceTweetLog(FMTweetLog* element);

private:
    struct MapNameBanner {
        vantor::UINode* node = nullptr;
        vantor::UIText* text = nullptr;
        bool hasName = false;
    };

    void setEmotion(EmotionIcons& icons, std::int32_t key, std::int32_t type,
                    FMICharacter* character);
    void characterIconPass(float dt);
    void gimmickIconPass(float dt);
    void promptPass(float dt);
    void deletePromptIcon();

    vantor::UIDataBase* m_layouts[4] = {nullptr, nullptr, nullptr, nullptr};
    FMChangeInfo* m_changeInfo = nullptr;
    FMItemImageLog* m_itemImageLog = nullptr;
    FMTweetLog* m_tweetLog = nullptr;
    FMMarquee* m_marquee = nullptr;
    FMSquadStatus* m_squadStatus = nullptr;
    FMProgressNotice* m_progressNotice = nullptr;
    MapNameBanner* m_mapNameBanner = nullptr;
    float m_mapNameHoldTime = 0.0f;
    EmotionIcons m_characterIcons;
    EmotionIcons m_enemyIcons;
    std::int32_t m_promptIconId = -1;
    FMIconEmotion* m_promptIcon = nullptr;
    GimmickIcons m_gimmickIcons;
};
