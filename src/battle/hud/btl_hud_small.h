// The small parts of the battle HUD: the round banners with the yes/no prompt, the common part,
// the help part (its hooks do nothing), the large party panel that is never created, and the
// cut-in and result parts, which stay without a root until their own screens land.
// Game thread only.
#pragma once

#include "battle/hud/btl_hud.h"

class BtlContext;

class BtlHudRound : public BtlHud {
public:
    explicit BtlHudRound(vantor::UINode* root);
    void open() override {}
    void close() override {}
    // Sound 83 or 84, then "RoundStart/enter" or "RoundEnd/enter".
    void playRoundStart();
    void playRoundEnd();
    bool isRoundStartPlaying() const;
    bool isRoundEndPlaying() const;
    void openYesNo();
    void closeYesNo();

private:
    vantor::UIAnimCtrl* live(vantor::UIAnimCtrl* anim) const;
    vantor::UIAnimCtrl* m_roundStart = nullptr;
    vantor::UIAnimCtrl* m_roundEnd = nullptr;
    vantor::UIAnimCtrl* m_yesNoEnter = nullptr;
    vantor::UIAnimCtrl* m_yesNoExit = nullptr;
};

class BtlHudCommon : public BtlHud {
public:
    explicit BtlHudCommon(vantor::UINode* root);
    void open() override {}
    void close() override { releaseRequested = false; }
    vantor::UIAnimCtrl* burstEnter = nullptr;  // "common_burst_enter", never played
};

class BtlHudHelp : public BtlHud {
public:
    explicit BtlHudHelp(vantor::UINode* root) : BtlHud(root) {}
    void open() override {}
    void close() override { releaseRequested = true; }
    // The assist manager's notifications; no display.
    void onAssistReady() {}
    void onAssistUsed() {}
};

class BtlHudParamPartyL : public BtlHud {
public:
    explicit BtlHudParamPartyL(vantor::UINode* root) : BtlHud(root) {}
    bool update(float /*dt*/) override { return true; }
    void open() override {}
    void close() override {}
};

// Provisional: the cut-in and result parts without their screens; open and close do nothing.
class BtlHudCutin : public BtlHud {
public:
    explicit BtlHudCutin(BtlContext* battle) : BtlHud(nullptr), battle(battle) {}
    void open() override {}
    void close() override {}
    BtlContext* battle;
};

class BtlHudResult : public BtlHud {
public:
    explicit BtlHudResult(BtlContext* battle) : BtlHud(nullptr), battle(battle) {}
    void open() override {}
    void close() override {}
    BtlContext* battle;
};
