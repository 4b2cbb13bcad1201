// The balloon's event commands: which it takes, which waits it claims, and what each does.
#include "widgets/balloon/balloon.h"
#include "widgets/widget_event_services.h"

namespace {

// Turns event command words into balloon calls. The methods share one dispatch on the code in word
// 0: acceptsCommand says whether the balloon takes a command, execute carries it out, and
// isFinished holds a show command open until its range is done. Loading messages can also run
// ahead of that path through executeNow. Arguments are read with defaults, so a command with words
// missing still runs.
constexpr float kHundredths = 100.0f;

// Word `index` of the command (1 is the first argument), else the default.
std::int32_t argOr(const EventCommand& cmd, int index, std::int32_t fallback) {
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

// An empty command gives 0, which matches none of the balloon codes and falls to the default
// branches.
std::int32_t codeOf(const EventCommand& cmd) { return cmd.empty() ? 0 : cmd[0]; }

}  // namespace

bool Balloon::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    switch (codeOf(cmd)) {
        case CMD_SHOW:
        case CMD_SHOW_WAIT:
        case CMD_SET_KIND:
        case CMD_SET_POSITION:
        case CMD_HOLD:
        case CMD_RESET:
        case CMD_SHOW_SELECTED:
        case CMD_ADD_CO_SPEAKER:
        case CMD_LOAD_MESSAGES:
            return true;
        default:
            return acceptsExtraCommand(cmd);
    }
}

bool Balloon::waitsOnCommand(const EventCommand& cmd) {
    switch (codeOf(cmd)) {
        case CMD_WAIT:
        case CMD_SHOW_WAIT:
        case CMD_SHOW_SELECTED:
            return true;
        case CMD_RESET_QUERY:
            // Asking is what resets the balloon; the wait itself is not claimed.
            reset();
            return false;
        default:
            return false;
    }
}

bool Balloon::executeNow(const EventCommand& cmd) {
    if (codeOf(cmd) != CMD_LOAD_MESSAGES) return false;
    std::int32_t eventIndex = 0;
    if (readArgInt(cmd, 1, eventIndex)) loadMessageSetOnce(eventIndex);
    // The command counts as handled even when its argument can't be read; in that case nothing is
    // loaded.
    return true;
}

void Balloon::showForCommand(std::int32_t first, std::int32_t last) {
    m_state = STATE_IDLE;
    // The range must be set before the page, since showPage does not go below the range's first
    // page. With an old range starting at 5, a request for page 2 would show 5.
    setPageRange(first, last);
    showPage(first, true);
    m_started = true;
}

bool Balloon::execute(const EventCommand& cmd) {
    switch (codeOf(cmd)) {
        case CMD_SHOW:
        case CMD_SHOW_WAIT:
            showForCommand(argOr(cmd, 1, 0), argOr(cmd, 2, 0));
            break;
        case CMD_SET_KIND:
            setMessageKind(argOr(cmd, 1, 0), argOr(cmd, 2, 0), argOr(cmd, 3, 0));
            break;
        case CMD_SET_POSITION: {
            Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
            std::int32_t x = 0, y = 0, z = 0;
            // All three coordinates or none: if one can't be read, the position stays at zero.
            // They arrive in hundredths, so 150 becomes 1.5.
            if (readArgInt(cmd, 2, x) && readArgInt(cmd, 3, y) && readArgInt(cmd, 4, z)) {
                position = Vector4{static_cast<float>(x) / kHundredths,
                                   static_cast<float>(y) / kHundredths,
                                   static_cast<float>(z) / kHundredths, 0.0f};
            }
            // A missing page number becomes -1, which lies outside the list and is ignored.
            setPagePosition(argOr(cmd, 1, -1), position);
            break;
        }
        case CMD_HOLD:
            m_hold = argOr(cmd, 1, 0) != 0;
            break;
        case CMD_RESET:
            reset();
            // reset leaves the voice playing, so it is stopped separately.
            stopVoice();
            break;
        case CMD_SHOW_SELECTED: {
            m_state = STATE_IDLE;
            // Selector 1 shows the range in words 1 and 2, selector 2 the one in words 3 and 4.
            // With any other value no range is shown and the state stays idle.
            const std::int32_t selector = widgetEventServices().balloonModeSelector();
            if (selector == 1) {
                showRange(argOr(cmd, 1, 0), argOr(cmd, 2, 0), true);
            } else if (selector == 2) {
                showRange(argOr(cmd, 3, 0), argOr(cmd, 4, 0), true);
            }
            break;
        }
        case CMD_ADD_CO_SPEAKER:
            widgetEventServices().appendBalloonCoSpeaker(argOr(cmd, 1, -1));
            break;
        case CMD_LOAD_MESSAGES:
            // Normally taken by executeNow; a queued one loads here (the same set only once).
            executeNow(cmd);
            break;
        default:
            break;
    }
    // Runs after the built-in handling for every code, so a derived balloon can add to a standard
    // command as well as handle its own. Its answer is not used.
    executeExtraCommand(cmd);
    return true;
}

bool Balloon::isFinished(float, const EventCommand& cmd) {
    switch (codeOf(cmd)) {
        case CMD_SHOW:
        case CMD_SHOW_WAIT:
        case CMD_SHOW_SELECTED:
            return isRangeDone();
        default:
            return true;
    }
}
