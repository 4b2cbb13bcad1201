// A headless run's input from the hand-over to the title on (Z64_INPUT_SCRIPT=<file>): a
// stand-in pad and keyboard played frame by frame from a text script, the seed of the game
// thread's random draws, and the frame the run closes on.
//
// Script lines, in frame order ('#' starts a comment; frames count from the first frame after
// the hand-over, and a line acts before that frame's input is read):
//   seed <n>                 the game thread's random generator is seeded with n at the hand-over
//   pad <frame> <raw> <hat>  the pad's raw buttons 0..11 (bit i: button i down) and its hat in
//                            hundredths of a degree (-1: centred), from that frame on; the pad has
//                            the identity layout (its device buttons are the canonical ones)
//   down <frame> <DIK code>  a key of the keyboard goes down (1..255)
//   up <frame> <DIK code>    and up
//   close <frame>            the window closes before that frame
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameModeManager;

struct InputScriptLine {
    enum Kind : std::uint8_t { Pad, Down, Up };
    Kind kind = Pad;
    std::int32_t frame = 0;
    std::uint32_t a = 0;  // raw buttons, or the key
    std::uint32_t b = 0;  // the hat
};

struct InputScript {
    std::vector<InputScriptLine> lines;
    bool seeded = false;
    std::uint32_t seed = 0;
    std::int32_t close = -1;  // -1: never
};

// Reads a script; empty on success, else the first error with its line number ("line 3: ...").
std::string parseInputScript(std::string_view text, InputScript& out);

// The run of a script: its devices, its playback, and the screens it reaches.
class InputScriptRun {
public:
    explicit InputScriptRun(InputScript script);

    // The pad and the keyboard, plugged into the stand-in before the input layer starts.
    void plugDevices();
    // At the hand-over: the seed, and frame 0's lines.
    void handOver();
    // After each frame's late update from the hand-over's own frame on: the lines of the next
    // frame; true once, when the window should close now. Notes the game modes in the top groups
    // of both layers of the manager (may be null), the field map and the field states on the
    // stack.
    bool endFrame(const GameModeManager* manager);

    bool handedOver() const { return m_handedOver; }
    // Frames that have run since the hand-over's own frame.
    std::int32_t framesRun() const { return m_frame < 0 ? 0 : m_frame; }
    // The type names of the modes seen in the top groups, in the order first seen (at most
    // kMaxScreens; kept without allocating, as frames run on the engine heaps).
    static constexpr std::size_t kMaxScreens = 64;
    std::size_t screenCount() const { return m_screenCount; }
    const char* screen(std::size_t i) const { return i < m_screenCount ? m_screens[i] : nullptr; }
    // The field maps entered while the script ran, in the order entered: a map entered again
    // after another is listed again (at most kMaxFieldMaps).
    static constexpr std::size_t kMaxFieldMaps = 64;
    std::size_t fieldMapCount() const { return m_fieldMapCount; }
    std::int32_t fieldMap(std::size_t i) const { return i < m_fieldMapCount ? m_fieldMaps[i] : -1; }
    // The types of the field states seen on the state stack at a frame's end, in the order first
    // seen (at most kMaxFieldStates).
    static constexpr std::size_t kMaxFieldStates = 64;
    std::size_t fieldStateCount() const { return m_fieldStateCount; }
    std::int32_t fieldState(std::size_t i) const {
        return i < m_fieldStateCount ? m_fieldStates[i] : -1;
    }

private:
    void playFrame(std::int32_t frame);
    void noteScreens(const GameModeManager* manager);
    void noteFieldMap();
    void noteFieldStates();

    InputScript m_script;
    std::size_t m_next = 0;
    int m_pad = -1;
    int m_keyboard = -1;
    bool m_handedOver = false;
    bool m_closed = false;
    std::int32_t m_frame = -1;  // the frame whose lines were played last
    const char* m_screens[kMaxScreens] = {};
    std::size_t m_screenCount = 0;
    std::int32_t m_fieldMaps[kMaxFieldMaps] = {};
    std::size_t m_fieldMapCount = 0;
    std::int32_t m_fieldStates[kMaxFieldStates] = {};
    std::size_t m_fieldStateCount = 0;
};

// The script named by Z64_INPUT_SCRIPT, read and checked; false when the setting is unset, and
// false with the reason on standard error when the file cannot be read or is malformed.
bool inputScriptFromEnvironment(InputScript& out);
