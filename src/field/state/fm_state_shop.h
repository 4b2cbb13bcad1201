// The counters a person keeps: the shop (type 38, talk kinds 0 to 6) and the quest board (type
// 35, talk kind 7). They run the talk's steps, with the talk camera moving in when no talk event
// comes first, and open their screen where the talk shows its balloon: the shop (mode 18) on the
// field mode's own layer, waiting while a shop or a synthesis screen (21) it opened is left; the
// quest board (mode 33) on layer 0. The screen gets the person's linked people record. While they
// run, the minimap, the party panel and the calendar HUD are hidden; no delivery follows them,
// and the player's costume is read again after the screen.
//
// The destructor moves the talk camera back (unless a talk event was asked for, the field world
// has queued events or an event runs) and shows the minimap, the party panel and the calendar
// HUD again. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_talk.h"

class FMStateShop : public FMStateTalk {
public:
    static constexpr std::int32_t kShopMode = 18;
    static constexpr std::int32_t kMixMode = 21;

    explicit FMStateShop(std::int32_t npcId);
    ~FMStateShop() override;

    // The talk's begin, then the HUD put away and no delivery; type 38.
    void begin() override;

    // The pointer word of the person's linked people record (0 without one): what the screen is
    // handed.
    static std::intptr_t linkedRecordWord(const FMNpc* person);

protected:
    FMStateShop(const char* className, std::int32_t npcId);

    void enterTalkBefore() override;
    std::int32_t updateTalkBefore(float dt) override;
    void enterSpeech() override;
    std::int32_t updateSpeech(float dt) override;
    void enterAfter() override;
};

class FMStateQuest : public FMStateShop {
public:
    static constexpr std::int32_t kQuestMode = 33;

    explicit FMStateQuest(std::int32_t npcId);

    // The shop's begin; type 35.
    void begin() override;

protected:
    void enterSpeech() override;
    std::int32_t updateSpeech(float dt) override;
};
