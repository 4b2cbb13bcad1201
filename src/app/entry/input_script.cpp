// The input script: its reader, and its playback on the DirectInput stand-in.
#include "app/entry/input_script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "field/state/fm_state_core.h"
#include "field/world/fm_world.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/win32.h"

namespace {

// The identity-layout pad: its device buttons are the canonical buttons.
constexpr std::uint32_t kScriptPadProduct = 0x333111FF;
// The pad is plugged in with 32 buttons, but a pad line drives only the first 12, so its mask ends
// at (1 << 12) - 1 = 4095.
constexpr int kScriptPadButtons = 32;
constexpr int kScriptPadRawButtons = 12;
// Lies outside 0..35999, so the centred value can't be mistaken for an angle.
constexpr std::uint32_t kScriptHatCentred = 0xFFFFFFFFu;
constexpr std::uint32_t kScriptHatMost = 35999;

// A decimal number from 0 to `most`.
bool readScriptNumber(std::string_view word, std::uint64_t most, std::uint64_t& out) {
    // Ten digits hold the largest bound used, 4294967295, and even ten nines fit in 64 bits, so
    // the sum below can't overflow. Leading zeros count towards the ten.
    if (word.empty() || word.size() > 10) return false;
    std::uint64_t value = 0;
    for (const char c : word) {
        // A sign is refused too, which is why the pad's -1 is matched as a word by the parser.
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > most) return false;
    out = value;
    return true;
}

// The words are views into the line, so they are valid only as long as the script text is. A
// carriage return counts as a blank, which lets files with CRLF line ends read the same.
std::vector<std::string_view> scriptWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string parseInputScript(std::string_view text, InputScript& out) {
    // Cleared first, so nothing of an earlier script survives. After an error it still holds the
    // lines read before the bad one, and the caller has to drop them.
    out = InputScript();
    std::int32_t lastFrame = 0;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted as well, so the number in an error is the line's
        // place in the file.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos: the line takes all that is left and the empty
        // rest ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> words = scriptWords(line);
        if (words.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const std::string_view kind = words[0];
        std::uint64_t frame = 0;
        // Handled before the frame checks because a seed has no frame; it may stand anywhere, even
        // after the close.
        if (kind == "seed") {
            std::uint64_t seed = 0;
            if (words.size() != 2 || !readScriptNumber(words[1], 0xFFFFFFFFu, seed))
                return where + "expected seed <0..4294967295>";
            if (out.seeded) return where + "a second seed";
            out.seeded = true;
            out.seed = static_cast<std::uint32_t>(seed);
            continue;
        }
        // The bound is the largest int32, so the cast below keeps the value.
        if (words.size() < 2 || !readScriptNumber(words[1], 0x7FFFFFFF, frame))
            return where + "expected a frame number after '" + std::string(kind) + "'";
        const auto f = static_cast<std::int32_t>(frame);
        // Equal frames are allowed; a step back is not, because playback walks the lines once with
        // a single cursor.
        if (f < lastFrame)
            return where + "frame " + std::to_string(f) + " comes after frame " +
                   std::to_string(lastFrame);
        // This refuses a second close as well, even one for the same frame.
        if (out.close >= 0) return where + "a line after the close";
        lastFrame = f;
        InputScriptLine entry;
        entry.frame = f;
        if (kind == "pad") {
            std::uint64_t raw = 0;
            std::uint64_t hat = 0;
            const bool centred = words.size() == 4 && words[3] == "-1";
            if (words.size() != 4 ||
                !readScriptNumber(words[2], (1u << kScriptPadRawButtons) - 1, raw) ||
                (!centred && !readScriptNumber(words[3], kScriptHatMost, hat)))
                return where + "expected pad <frame> <raw buttons 0..4095> <hat 0..35999 or -1>";
            entry.kind = InputScriptLine::Pad;
            entry.a = static_cast<std::uint32_t>(raw);
            entry.b = centred ? kScriptHatCentred : static_cast<std::uint32_t>(hat);
        } else if (kind == "down" || kind == "up") {
            std::uint64_t key = 0;
            if (words.size() != 3 || !readScriptNumber(words[2], 255, key) || key == 0)
                return where + "expected " + std::string(kind) + " <frame> <DIK code 1..255>";
            entry.kind = kind == "down" ? InputScriptLine::Down : InputScriptLine::Up;
            entry.a = static_cast<std::uint32_t>(key);
        } else if (kind == "close") {
            if (words.size() != 2) return where + "expected close <frame>";
            // The close is kept apart from the lines; endFrame compares the frame counter with it.
            out.close = f;
            continue;
        } else {
            return where + "unknown line '" + std::string(kind) + "'";
        }
        out.lines.push_back(entry);
    }
    return {};
}

InputScriptRun::InputScriptRun(InputScript script) : m_script(std::move(script)) {}

void InputScriptRun::plugDevices() {
    m_pad = dinput::Hardware::addPad(kScriptPadProduct, kScriptPadButtons);
    // The pad reports y as 1 minus the raw value: raw 1 is a stick at rest.
    dinput::Hardware::padState(m_pad).lY = 1;
    dinput::Hardware::padState(m_pad).lRz = 1;
    m_keyboard = dinput::Hardware::addKeyboard();
}

void InputScriptRun::handOver() {
    // No line is played here. The counter at -1 makes the next endFrame step to 0 and play frame
    // 0's lines.
    m_handedOver = true;
    m_frame = -1;
    // The flag, not the value, tells whether there is a seed, as 0 is a seed like any other.
    if (m_script.seeded) win32::srand(m_script.seed);
}

bool InputScriptRun::endFrame(const GameModeManager* manager) {
    if (!m_handedOver || m_closed) return false;
    // The notes are taken before the counter moves, so they describe the frame that has just
    // ended.
    noteScreens(manager);
    noteFieldMap();
    noteFieldStates();
    ++m_frame;
    // The close wins over lines of its own frame: after "down 10 30" and "close 10" the key never
    // goes down. The counter has already reached 10 by then.
    if (m_script.close >= 0 && m_frame >= m_script.close) {
        m_closed = true;
        return true;
    }
    playFrame(m_frame);
    return false;
}

void InputScriptRun::playFrame(std::int32_t frame) {
    const std::vector<InputScriptLine>& lines = m_script.lines;
    // The cursor moves past each line once, so whatever a line sets stays set until a later line
    // changes it.
    for (; m_next < lines.size() && lines[m_next].frame <= frame; ++m_next) {
        const InputScriptLine& line = lines[m_next];
        switch (line.kind) {
            case InputScriptLine::Pad:
                if (m_pad < 0) break;
                // All twelve buttons are set or released, so a pad line replaces the previous one:
                // raw 5 holds buttons 0 and 2 and lets go of the other ten.
                for (int raw = 0; raw < kScriptPadRawButtons; ++raw)
                    dinput::Hardware::setButton(m_pad, raw, ((line.a >> raw) & 1u) != 0);
                dinput::Hardware::setHat(m_pad, line.b);
                break;
            case InputScriptLine::Down:
                if (m_keyboard >= 0) dinput::Hardware::keyDown(m_keyboard, line.a);
                break;
            case InputScriptLine::Up:
                if (m_keyboard >= 0) dinput::Hardware::keyUp(m_keyboard, line.a);
                break;
        }
    }
}

void InputScriptRun::noteScreens(const GameModeManager* manager) {
    if (manager == nullptr) return;
    for (int layer = 0; layer < GameModeManager::kLayerCount; ++layer) {
        const GameModeManager::GroupStack& groups = manager->groups(layer);
        // An empty stack has no top group for back() to return.
        if (groups.empty()) continue;
        for (IGameMode* mode : groups.back()) {
            const char* name = gameModeTypeName(mode->getType());
            bool seen = false;
            // Compares pointers, not text, and the pointers are kept, so a type's name must stay
            // at one address for the whole run.
            for (std::size_t i = 0; i < m_screenCount && !seen; ++i) seen = m_screens[i] == name;
            if (!seen && m_screenCount < kMaxScreens) m_screens[m_screenCount++] = name;
        }
    }
}

void InputScriptRun::noteFieldMap() {
    const FMWorld* world = FMWorld::instance();
    const std::int32_t map = world != nullptr ? world->currentMap : -1;
    // Only the last entry is compared: maps 5, 5, 7, 5 are listed as 5, 7, 5. Frames without a map
    // are skipped, so 5, none, 5 is listed as one 5.
    if (map < 0 || (m_fieldMapCount > 0 && m_fieldMaps[m_fieldMapCount - 1] == map)) return;
    if (m_fieldMapCount < kMaxFieldMaps) m_fieldMaps[m_fieldMapCount++] = map;
}

void InputScriptRun::noteFieldStates() {
    const FMStateCore* core = FMStateCore::instance();
    if (core == nullptr) return;
    // Depth 0 is the top of the stack, so states first seen in the same frame are listed from the
    // top down.
    for (std::size_t depth = 0; depth < core->depth(); ++depth) {
        const std::int32_t type = core->at(depth)->type();
        bool seen = false;
        for (std::size_t i = 0; i < m_fieldStateCount && !seen; ++i)
            seen = m_fieldStates[i] == type;
        if (!seen && m_fieldStateCount < kMaxFieldStates) m_fieldStates[m_fieldStateCount++] = type;
    }
}

bool inputScriptFromEnvironment(InputScript& out) {
    const char* path = std::getenv("Z64_INPUT_SCRIPT");
    // An empty setting counts as unset.
    if (path == nullptr || *path == '\0') return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "z64: input script %s: cannot be opened; the run has no script\n",
                     path);
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::string error = parseInputScript(text, out);
    if (!error.empty()) {
        std::fprintf(stderr, "z64: input script %s: %s; the run has no script\n", path,
                     error.c_str());
        // Drops the lines read before the error, so no half script is left with the caller.
        out = InputScript();
        return false;
    }
    return true;
}
