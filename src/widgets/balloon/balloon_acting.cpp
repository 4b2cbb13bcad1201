// The talk-acting player: command building for talk motions and expressions.
#include "widgets/balloon/balloon_acting.h"

#include <algorithm>

#include "widgets/balloon/talk_motion_table.h"
#include "widgets/widget_event_services.h"

// Builds one flat list of command words from the talk tables and hands it to the event runner. A
// motion's commands go ahead of the face command, and both public entry points finish in push,
// which adds the end marker. m_started carries over between calls and keeps a motion already
// started for a character from being sent twice. A call that passes the early returns pushes an
// event even when nothing was built, so that event may hold the end marker alone.
void BalloonActing::play(std::int32_t character, std::int32_t motion, std::int32_t expression,
                         bool start) {
    if (m_runner == nullptr) return;
    if (m_suppressMotions && m_suppressExpressions) return;
    std::vector<std::int32_t> words;
    words.reserve(64);
    if (motion >= 0 && motion < talk_tables::kMotionCount && !m_suppressMotions)
        buildMotion(words, character, motion, start);
    if (expression >= 0 && expression < talk_tables::kExpressionCount && !m_suppressExpressions)
        buildExpression(words, character, expression, start);
    push(words);
}

void BalloonActing::playExpression(std::int32_t character, std::int32_t expression, bool start) {
    if (m_runner == nullptr || m_suppressExpressions) return;
    std::vector<std::int32_t> words;
    if (expression >= 0 && expression < talk_tables::kExpressionCount)
        buildExpression(words, character, expression, start);
    push(words);
}

void BalloonActing::buildExpression(std::vector<std::int32_t>& out, std::int32_t character,
                                    std::int32_t expression, bool start) {
    const talk_tables::ExpressionRow* row = talk_tables::talkExpressionRow(expression);
    if (row == nullptr) return;
    const talk_tables::FaceTriple& face = start ? row->start : row->end;
    out.insert(out.end(), {CMD_FACE, character, face.eyebrow, face.eye, face.blend});
}

void BalloonActing::buildMotion(std::vector<std::int32_t>& out, std::int32_t character,
                                std::int32_t motion, bool start) {
    const talk_tables::MotionRow* row = talk_tables::talkMotionRow(motion);
    // Leaving before m_started is touched lets the same start go through later, once the character
    // has a row.
    if (row == nullptr || widgetEventServices().charaModelIdOf(character) < 0) return;
    if (start) {
        const auto same = std::find(m_started.begin(), m_started.end(),
                                    std::pair<std::int32_t, std::int32_t>{character, motion});
        // An end leaves the pair in place, so start 2, end 2, start 2 builds nothing the third
        // time. Starting another motion for the character replaces the pair, and motion 2 can
        // start again.
        if (same != m_started.end()) return;
        std::erase_if(m_started, [character](const auto& p) { return p.first == character; });
        m_started.emplace_back(character, motion);
    }
    const talk_tables::MotionHalf& half = start ? row->start : row->end;
    const std::int32_t emit = half[talk_tables::kEmitWord];
    if (emit == talk_tables::kSilent) return;
    out.insert(out.end(), {CMD_CLEAR_MOTIONS, character, CMD_MOTION_EMIT, character, emit});
    // Word 0 is the opening group; a later step below kPlayBase switches it, and a higher one
    // plays in the group current at that point. The start of motion 5 plays 3 in group 68, then
    // switches to group 47 and plays 0.
    std::int32_t group = half[0];
    for (std::size_t i = talk_tables::kFirstStep; i <= talk_tables::kLastStep; ++i) {
        const std::int32_t step = half[i];
        if (step == -1) continue;
        if (step < talk_tables::kPlayBase) {
            group = step;
        } else {
            out.insert(out.end(), {CMD_PLAY_MOTION, character, group,
                                   std::max(step - talk_tables::kPlayBase, 0), kMotionBlend});
        }
    }
}

void BalloonActing::push(std::vector<std::int32_t>& words) {
    // The tables keep one event far below its room; the cut only guards the limit.
    if (words.size() > kMaxWords - 1) words.resize(kMaxWords - 1);
    words.push_back(CMD_END);
    widgetEventServices().pushEvent(m_runner, words);
}
