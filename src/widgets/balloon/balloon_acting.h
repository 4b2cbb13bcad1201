// The talk acting of event scenes: turns a talk motion and a talk expression of a character into
// character commands and pushes them on the event runner as a small event of their own.
//
// The runner is opaque here: the events go through widgetEventServices().pushEvent, and a
// character acts only when it has a character-data row (charaModelIdOf). Without a runner
// nothing is built. Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class EventRunner;

class BalloonActing {
public:
    static constexpr std::int32_t CMD_PLAY_MOTION = 0x73000052;    // chara, group, motion, blend
    static constexpr std::int32_t CMD_CLEAR_MOTIONS = 0x73000053;  // chara
    static constexpr std::int32_t CMD_MOTION_EMIT = 0x73000060;    // chara, flag
    static constexpr std::int32_t CMD_FACE = 0x73000058;           // chara, brow, eye, blend
    static constexpr std::int32_t CMD_END = 0x7f000000;
    static constexpr std::int32_t kMotionBlend = 10;
    // Words one pushed event holds, its end marker included.
    static constexpr std::size_t kMaxWords = 1000;

    explicit BalloonActing(EventRunner* runner) : m_runner(runner) {}

    // The talk motion (0..109) and the talk expression (0..16) of the character, started or
    // ended, as one event; values out of range are left out. Nothing when both are suppressed.
    void play(std::int32_t character, std::int32_t motion, std::int32_t expression, bool start);
    // The expression alone; nothing while expressions are suppressed.
    void playExpression(std::int32_t character, std::int32_t expression, bool start);

    // Appends the face command of the expression's start or end triple.
    static void buildExpression(std::vector<std::int32_t>& out, std::int32_t character,
                                std::int32_t expression, bool start);
    // Appends the talk motion's commands; a start already running for the character is not
    // sent again.
    void buildMotion(std::vector<std::int32_t>& out, std::int32_t character, std::int32_t motion,
                     bool start);

    void setSuppressMotions(bool on) { m_suppressMotions = on; }
    void setSuppressExpressions(bool on) { m_suppressExpressions = on; }
    bool suppressMotions() const { return m_suppressMotions; }
    bool suppressExpressions() const { return m_suppressExpressions; }
    EventRunner* runner() const { return m_runner; }
    // The (character, motion) pairs last started.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& started() const { return m_started; }

private:
    void push(std::vector<std::int32_t>& words);

    EventRunner* m_runner;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_started;
    bool m_suppressMotions = false;
    bool m_suppressExpressions = false;
};
