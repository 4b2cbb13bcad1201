// The seeded monkey's presses and its input script.
#include "testing/key_log_monkey.h"

#include <algorithm>
#include <random>

namespace z64test {
namespace {

// DirectInput key codes, kept here rather than taken from the stand-in.
enum : std::uint32_t {
    kMonkeyDikEscape = 0x01,
    kMonkeyDikBackspace = 0x0E,
    kMonkeyDikL = 0x26,
    kMonkeyDikSemicolon = 0x27,
    kMonkeyDikSpace = 0x39,
    kMonkeyDikPadEnter = 0x9C,
    kMonkeyDikUp = 0xC8,
    kMonkeyDikLeft = 0xCB,
    kMonkeyDikRight = 0xCD,
    kMonkeyDikDown = 0xD0,
    kMonkeyDikPad8 = 0x48,
    kMonkeyDikPad4 = 0x4B,
    kMonkeyDikPad6 = 0x4D,
    kMonkeyDikPad2 = 0x50,
    kMonkeyDikW = 0x11,
    kMonkeyDikA = 0x1E,
    kMonkeyDikS = 0x1F,
    kMonkeyDikD = 0x20,
    kMonkeyDikK = 0x25,
};

// The camera keys (keypad 8, 4, 6 and 2, the right stick), drawn from a stream of their own so
// that the other presses of a seed stay as they were: a press begins on about one frame in
// kMonkeyCameraEvery, held for 10 to 60 frames, one at a time.
constexpr std::uint32_t kMonkeyCameraKeys[] = {kMonkeyDikPad8, kMonkeyDikPad4, kMonkeyDikPad6,
                                               kMonkeyDikPad2};
constexpr std::uint32_t kMonkeyCameraEvery = 40;
constexpr std::uint32_t kMonkeyCameraSeedMix = 0x5A17C0DEu;

// The walking keys (W, A, S and D, the left stick) on a third stream: a walk begins on about one
// frame in kMonkeyWalkEvery, held for 20 to 120 frames, one at a time; about one roll in
// kMonkeyWalkSwingEvery presses K (the wand's swing) instead.
constexpr std::uint32_t kMonkeyWalkKeys[] = {kMonkeyDikW, kMonkeyDikA, kMonkeyDikS, kMonkeyDikD};
constexpr std::uint32_t kMonkeyWalkEvery = 120;
constexpr std::uint32_t kMonkeyWalkSwingEvery = 8;
constexpr std::uint32_t kMonkeyWalkSeedMix = 0x3A1C5EEDu;

struct MonkeyWeighted {
    std::uint32_t what;
    std::uint32_t weight;
    bool arrow;
};

// Keyboard keys: confirm (Space, L, keypad Enter), cancel (semicolon, Backspace), the arrows and
// Escape; the weights are out of their sum.
constexpr MonkeyWeighted kMonkeyKeys[] = {
    {kMonkeyDikSpace, 140, false},    {kMonkeyDikL, 80, false},
    {kMonkeyDikPadEnter, 60, false},  {kMonkeyDikSemicolon, 60, false},
    {kMonkeyDikBackspace, 60, false}, {kMonkeyDikUp, 90, true},
    {kMonkeyDikDown, 90, true},       {kMonkeyDikLeft, 90, true},
    {kMonkeyDikRight, 90, true},      {kMonkeyDikEscape, 2, false},
};

// Logical pad buttons: decide 2, cancel 1, up 14, down 15, left 12, right 13, start 11, select 10,
// square 0, triangle 3, L1 4 and R1 7.
constexpr MonkeyWeighted kMonkeyButtons[] = {
    {2, 30, false}, {1, 12, false}, {14, 10, true}, {15, 10, true}, {12, 10, true}, {13, 10, true},
    {11, 5, false}, {10, 3, false}, {0, 3, false},  {3, 3, false},  {4, 2, false},  {7, 2, false},
};

// How many presses a frame begins (index), by weight.
constexpr std::uint32_t kMonkeyKeysPerFrame[] = {55, 28, 12, 5};
constexpr std::uint32_t kMonkeyButtonsPerFrame[] = {80, 17, 3};
constexpr std::int32_t kMonkeyMostHeld = 6;

template <class T, std::size_t N>
std::size_t monkeyPick(std::mt19937& rng, const T (&weights)[N]) {
    std::uint32_t total = 0;
    for (const T& w : weights) total += w;
    std::uint32_t r = rng() % total;
    for (std::size_t i = 0; i < N; ++i) {
        if (r < weights[i]) return i;
        r -= weights[i];
    }
    return N - 1;
}

template <std::size_t N>
const MonkeyWeighted& monkeyPickWeighted(std::mt19937& rng, const MonkeyWeighted (&table)[N]) {
    std::uint32_t weights[N];
    for (std::size_t i = 0; i < N; ++i) weights[i] = table[i].weight;
    return table[monkeyPick(rng, weights)];
}

}  // namespace

KeyLogMonkey keyLogMonkey(std::uint32_t seed, std::int32_t frames) {
    std::mt19937 rng(seed);
    std::mt19937 camera(seed ^ kMonkeyCameraSeedMix);
    std::mt19937 walk(seed ^ kMonkeyWalkSeedMix);
    KeyLogMonkey out;
    std::int32_t keyFree[256] = {};
    std::int32_t buttonFree[16] = {};
    std::int32_t directionFree = 0;
    std::int32_t arrowsFree = 0;  // every arrow and direction is up from this frame on
    std::int32_t calmUntil = 0;
    std::int32_t cameraFree = 0;
    std::int32_t walkFree = 0;
    for (std::int32_t f = 0; f < frames; ++f) {
        // Walking keys count as arrows too.
        const std::uint32_t walkRoll = walk();
        if (walkRoll % kMonkeyWalkEvery == 0 && walkFree <= f && f >= calmUntil) {
            const std::uint32_t pick = walkRoll / kMonkeyWalkEvery;
            const bool swing = pick % kMonkeyWalkSwingEvery == 0;
            const std::uint32_t key = swing ? kMonkeyDikK : kMonkeyWalkKeys[(pick / 8) % 4];
            const auto held = static_cast<std::int32_t>(swing ? 1 : 20 + walk() % 101);
            if (keyFree[key] <= f) {
                keyFree[key] = f + held;
                walkFree = f + held;
                arrowsFree = std::max(arrowsFree, f + held);
                out.keys.push_back({f, key, held});
            }
        }
        // Camera keys count as arrows: none while Escape's confirmation may be open.
        const std::uint32_t cameraRoll = camera();
        if (cameraRoll % kMonkeyCameraEvery == 0 && cameraFree <= f && f >= calmUntil) {
            const std::uint32_t key = kMonkeyCameraKeys[(cameraRoll / kMonkeyCameraEvery) % 4];
            const auto held = static_cast<std::int32_t>(10 + camera() % 51);
            if (keyFree[key] <= f) {
                keyFree[key] = f + held;
                cameraFree = f + held;
                arrowsFree = std::max(arrowsFree, f + held);
                out.keys.push_back({f, key, held});
            }
        }
        for (std::size_t n = monkeyPick(rng, kMonkeyKeysPerFrame); n > 0; --n) {
            const MonkeyWeighted& key = monkeyPickWeighted(rng, kMonkeyKeys);
            const auto held = static_cast<std::int32_t>(1 + rng() % kMonkeyMostHeld);
            if (keyFree[key.what] > f || (key.arrow && f < calmUntil)) continue;
            if (key.what == kMonkeyDikEscape) {
                if (arrowsFree > f) continue;
                calmUntil = f + kKeyLogMonkeyCalmFrames;
            }
            keyFree[key.what] = f + held;
            if (key.arrow) arrowsFree = std::max(arrowsFree, f + held);
            out.keys.push_back({f, key.what, held});
        }
        for (std::size_t n = monkeyPick(rng, kMonkeyButtonsPerFrame); n > 0; --n) {
            const MonkeyWeighted& button = monkeyPickWeighted(rng, kMonkeyButtons);
            const auto held = static_cast<std::int32_t>(1 + rng() % kMonkeyMostHeld);
            if (buttonFree[button.what] > f) continue;
            if (button.arrow && (f < calmUntil || directionFree > f)) continue;
            buttonFree[button.what] = f + held;
            if (button.arrow) {
                directionFree = f + held;
                arrowsFree = std::max(arrowsFree, f + held);
            }
            out.pad.push_back({f, 1u << button.what, held, {}});
        }
    }
    return out;
}

std::string keyLogInputScript(const KeyLogMonkey& monkey, std::uint32_t seed, std::int32_t frames,
                              bool swap) {
    std::string out = "# The monkey of seed " + std::to_string(seed) + ": " +
                      std::to_string(frames) + " frames from the hand-over to the title.\n";
    out += "seed " + std::to_string(seed) + "\n";

    // The logical buttons held at each frame.
    std::vector<std::uint32_t> held(static_cast<std::size_t>(std::max(frames, 0)), 0);
    for (const KeyLogPadLine& line : monkey.pad) {
        for (std::int32_t f = line.frame; f < line.frame + line.framesHeld && f < frames; ++f)
            held[static_cast<std::size_t>(f)] |= line.buttons;
    }
    struct Event {
        std::int32_t frame;
        int order;  // the pad, then the ups, then the downs
        std::size_t sequence;
        std::string text;
    };
    std::vector<Event> events;
    KeyLogHardware last;
    for (std::int32_t f = 0; f < frames; ++f) {
        KeyLogHardware hw;
        if (!keyLogHardwareAt({{0, held[static_cast<std::size_t>(f)], 1, {}}}, 0, swap, &hw))
            continue;  // not made by the monkey: it holds one direction at a time
        if (hw.rawButtons == last.rawButtons && hw.hat == last.hat) continue;
        last = hw;
        const std::string hat = hw.hat == 0xFFFFFFFFu ? std::string("-1") : std::to_string(hw.hat);
        events.push_back(
            {f, 0, events.size(),
             "pad " + std::to_string(f) + " " + std::to_string(hw.rawButtons) + " " + hat});
    }
    for (const KeyLogKeyLine& key : monkey.keys) {
        if (key.frame >= frames) continue;
        const std::string code = std::to_string(key.dik);
        events.push_back(
            {key.frame, 2, events.size(), "down " + std::to_string(key.frame) + " " + code});
        const std::int32_t up = key.frame + key.framesHeld;
        if (up < frames)
            events.push_back({up, 1, events.size(), "up " + std::to_string(up) + " " + code});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    for (const Event& e : events) out += e.text + "\n";
    out += "close " + std::to_string(frames) + "\n";
    return out;
}

}  // namespace z64test
