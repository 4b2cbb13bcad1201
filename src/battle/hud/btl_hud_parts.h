// Provisional: the least HUD parts the damage layer calls, until the battle HUD lands: the damage
// numbers and tags, the message banners, the chain counter and the burst gauge. They draw nothing;
// each call is noted on the least parts' call log and kept in a short list the tests and the
// battle trace read, and the burst gauge holds its points and level. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BtlChara;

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

class BtlHudDamage {
public:
    static constexpr std::size_t kKept = 64;

    void showNumber(std::int32_t value, std::int32_t type, BtlChara* chara,
                    std::int32_t colour = -1);
    void showTag(std::int32_t tag, BtlChara* chara);
    // The oldest entries go once more than kKept are held.
    std::vector<BtlHudShown> shown;
    std::int32_t numbers = 0;
    std::int32_t tags = 0;
    // Seconds since the last pop-up spawned; the damage layer sets it to 1.0 after a target.
    float sinceLastSpawn = 0.0f;

private:
    void keep(const BtlHudShown& entry);
};

class BtlHudMessage {
public:
    static constexpr std::size_t kKept = 16;

    void showSkillDescription(std::int32_t skill);
    void showFieldActMessage(std::int32_t number);
    void showGathered(std::int32_t itemId);
    // The latest kKept banners, oldest first.
    std::vector<std::string> shown;

private:
    void keep(std::string banner);
};

class BtlHudChain {
public:
    void addHit(BtlChara* attacker, BtlChara* target, std::int32_t amount);
    // Zeroes the count, the total and the chain damage bonus.
    void reset();
    std::int32_t count = 0;
    std::int32_t total = 0;
};

class BtlHudBurst {
public:
    static constexpr std::int32_t kMaxPoints = 100;
    // Points within 0..kMaxPoints; a full gauge raises the level (at most 3) and starts anew.
    void add(std::int32_t points);
    void subtract(std::int32_t points);
    bool isFull() const { return value >= kMaxPoints; }
    std::int32_t value = 0;
    std::int32_t level = 0;
};
