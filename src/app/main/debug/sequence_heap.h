// Development sequence: heap and character memory tests chosen from a list of ten rows. While it
// lives both costume-substitution switches of the characters are off. It leaves on pad button 1
// or the development exit key. Nothing in the game makes it. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/sequence.h"

class BalloonSelect;

class SequenceHeapTest : public vantor::VNSequenceBase {
public:
    static constexpr std::int32_t kRowCount = 10;
    static constexpr std::uint32_t kEndButton = 1;
    // Characters whose creation the memory check measures, in order.
    static constexpr std::int32_t kCheckedCharaCount = 30;
    static const std::int32_t kCheckedCharas[kCheckedCharaCount];

    SequenceHeapTest();
    ~SequenceHeapTest() override;

    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

    BalloonSelect* getList() const { return m_list; }

    // The texts of the ten rows as they stand now.
    static std::vector<std::string> rowTexts();
    // The value the counter-break row gives the allocation tracker (initially -1).
    static std::int32_t getCounterBreakValue();
    // Both costume-substitution switches of the characters.
    static void setCostumeSubstitution(bool on);
    // The allocation tracker's break-on-id switch.
    static void setBreakOnId(bool on);
    static bool getBreakOnId();

private:
    void buildMenu();
    void runRow(std::int32_t row);
    // Creates each checked character alone and reports the bytes each heap gave it.
    static void checkCharaMemory();

    BalloonSelect* m_list = nullptr;
};
