// The answer record of an event value query: 25 words, each answering receiver filling the words
// of its query, and the objects an answer can be (pointers do not fit a word on 64-bit, so they
// sit beside the words; not owned: query 0x76000001 answers an effect manager, 0x76000003 a
// camera). init sets the defaults; the record is copied by value.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class EventQueryResult {
public:
    static constexpr std::size_t kWordCount = 25;
    // Word 0: the answered flag (its low byte).
    static constexpr std::size_t kAnsweredWord = 0;
    // The word of a plain value answer (a number, an id).
    static constexpr std::size_t kValueWord = 1;
    // Words 13..16: four floats, 13 and 14 a screen position (x 0..1280, y 0..720 on screen).
    static constexpr std::size_t kPositionWord = 13;
    static constexpr std::size_t kKindWord = 17;
    // The value chosen in a choice list (query 0x7600000F).
    static constexpr std::size_t kChosenWord = 18;
    // The answers of queries 0x7600001C, 0x7600001B and 0x7600001D.
    static constexpr std::size_t kFirstCountWord = 19;
    static constexpr std::size_t kSecondCountWord = 20;
    static constexpr std::size_t kThirdCountWord = 21;

    EventQueryResult() { init(); }

    void init() {
        words.fill(0);
        words[7] = -1;
        words[8] = -1;
        words[kKindWord] = 0x70000000;
        words[kChosenWord] = -1;
        words[22] = -1;
        words[23] = -1;
        list.clear();
        object = nullptr;
    }

    bool answered() const { return (words[kAnsweredWord] & 0xFF) != 0; }
    void setAnswered(bool on) { words[kAnsweredWord] = on ? 1 : 0; }
    std::int32_t value() const { return words[kValueWord]; }
    void setValue(std::int32_t v) { words[kValueWord] = v; }
    // Float i of the four position floats (0..3).
    float position(std::size_t i) const { return std::bit_cast<float>(words[kPositionWord + i]); }
    void setPosition(std::size_t i, float v) {
        words[kPositionWord + i] = std::bit_cast<std::int32_t>(v);
    }

    std::array<std::int32_t, kWordCount> words{};
    // Words 10..12: a list of words.
    std::vector<std::int32_t> list;
    void* object = nullptr;
};
