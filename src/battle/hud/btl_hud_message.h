// The action-name banners: two banner slots "actname1" and "actname2" under "actname" naming the
// skill or item in use, a field act's announcement or an item gathered or obtained, each sized
// to its text. The latest banners are kept for the battle's trace and the tests.
// Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/hud/btl_hud.h"

class BtlHudMessage : public BtlHud {
public:
    static constexpr std::size_t kKept = 16;

    explicit BtlHudMessage(vantor::UINode* root);
    bool update(float dt) override;
    void open() override {}
    void close() override {}

    // n is the character count the background is sized by.
    void showBanner(const std::string& text, std::int32_t n, bool useSecond);
    void showSkillName(std::int32_t skill, std::int32_t ignored, bool useSecond);
    void showSkillDescription(std::int32_t skill);
    void showItemName(std::int32_t itemId);
    void showItemNamePair(std::int32_t a, std::int32_t b);
    void showGathered(std::int32_t itemId);
    void showObtained(std::int32_t itemId);
    void showFieldActMessage(std::int32_t number);

    vantor::UINode* bannerParent = nullptr;
    // The latest kKept banner texts (UTF-8), oldest first.
    std::vector<std::string> shown;

    // A UTF-8 text as the 256-byte banner buffer holds it, cut after its last whole character,
    // with the characters kept.
    struct Formatted {
        std::string text;
        std::int32_t chars = 0;
    };
    static Formatted bounded(const std::string& text);

private:
    struct Banner {
        vantor::UINode* node = nullptr;
        vantor::UIAnimCtrl* enter = nullptr;
        vantor::UIText* text = nullptr;
        vantor::UIImage* background = nullptr;
    };
    // The bounded text, sized by its own characters.
    void showText(const char* text, bool useSecond);

    std::array<Banner, 2> m_banners{};
};
