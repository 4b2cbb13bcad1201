// The script and the trace of the golden key-log run (title_run_test.cpp): reading the script's
// lines and comparing a trace with its expectation.
//
// Script lines ('#' starts a comment). Frames count from the first frame after the hand-over
// from the boot to the title; pad lines count the pad's reads from the hand-over (records of the
// key log), as the pad is read again within a frame whenever control passes to another step:
//   pad <read> <buttons> <reads held>    logical buttons: numbers 0..15 or the names below,
//                                        joined by '+'
//   escape <frame>                       the keyboard's Escape pressed in that frame
//   collapse <frame>                     layer 0 of the current manager cleared and the
//                                        game-over screen added there
//   capture <name> <frame>               the frame presented then, against golden/title_<name>.png
//   end <frame>                          the run must have ended by then
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testing/key_log_writer.h"

namespace vantor::title_run {

struct Capture {
    std::string name;
    std::int32_t frame = 0;
};

struct Script {
    std::vector<z64test::KeyLogPadLine> pad;
    std::vector<std::int32_t> escapes;
    std::vector<std::int32_t> collapses;
    std::vector<Capture> captures;
    std::int32_t end = -1;
};

// Names of logical buttons, beside their numbers (decide and cancel as the game asks for them).
struct ButtonName {
    const char* name;
    std::uint32_t button;
};
inline constexpr ButtonName kButtonNames[] = {
    {"square", 0}, {"cancel", 1}, {"decide", 2}, {"triangle", 3}, {"l1", 4},     {"r1", 7},
    {"select", 10}, {"start", 11}, {"left", 12}, {"right", 13},  {"up", 14}, {"down", 15},
};

// A non-negative decimal number that fits in an int32.
inline bool readFrameNumber(const std::string& word, std::int32_t& out) {
    if (word.empty() || word.size() > 9) return false;
    std::int32_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

inline bool readButtons(const std::string& word, std::uint32_t& buttons) {
    buttons = 0;
    std::istringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '+')) {
        std::int32_t number = -1;
        if (!readFrameNumber(part, number)) {
            for (const ButtonName& name : kButtonNames)
                if (part == name.name) number = static_cast<std::int32_t>(name.button);
        }
        if (number < 0 || number > 15) return false;
        buttons |= 1u << number;
    }
    return buttons != 0 && word.back() != '+';
}

inline bool isCaptureName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Reads a script; empty on success, else the first error with its line number (out is then
// incomplete).
inline std::string parseScript(const std::string& text, Script& out) {
    out = Script();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty()) continue;
        const std::string& kind = words[0];
        const std::string where = "line " + std::to_string(number) + ": ";
        std::int32_t frame = 0;
        if (kind == "pad" && words.size() == 4) {
            z64test::KeyLogPadLine pad;
            if (!readFrameNumber(words[1], pad.frame) || !readButtons(words[2], pad.buttons) ||
                !readFrameNumber(words[3], pad.framesHeld) || pad.framesHeld == 0)
                return where + "expected pad <read> <buttons> <reads held>";
            out.pad.push_back(pad);
        } else if ((kind == "escape" || kind == "collapse" || kind == "end") && words.size() == 2) {
            if (!readFrameNumber(words[1], frame)) return where + "expected " + kind + " <frame>";
            if (kind == "end") {
                if (out.end >= 0) return where + "a second end";
                out.end = frame;
            } else {
                (kind == "escape" ? out.escapes : out.collapses).push_back(frame);
            }
        } else if (kind == "capture" && words.size() == 3) {
            if (!isCaptureName(words[1]) || !readFrameNumber(words[2], frame))
                return where + "expected capture <name of a-z, 0-9, _> <frame>";
            for (const Capture& c : out.captures) {
                if (c.name == words[1]) return where + "a second capture named " + c.name;
                if (c.frame == frame) return where + "a second capture at frame " + words[2];
            }
            out.captures.push_back(Capture{words[1], frame});
        } else {
            return where + "unknown or malformed line '" + line + "'";
        }
    }
    if (out.end < 0) return "no end line";
    // Pad lines count reads, which run ahead of frames: only the frame events are checked.
    std::int32_t last = 0;
    for (const std::int32_t f : out.escapes) last = f + 1 > last ? f + 1 : last;
    for (const std::int32_t f : out.collapses) last = f + 1 > last ? f + 1 : last;
    for (const Capture& c : out.captures) last = c.frame + 1 > last ? c.frame + 1 : last;
    if (last > out.end) return "the end comes before the last event or capture";
    return {};
}

// The lines of a trace that count: comments ('#') and empty lines are skipped.
inline std::vector<std::string> traceLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') out.push_back(line);
    }
    return out;
}

// Empty when equal; else the first difference with its line number (of the counted lines).
inline std::string firstTraceDifference(const std::vector<std::string>& expected,
                                        const std::vector<std::string>& actual) {
    const std::size_t n = expected.size() < actual.size() ? expected.size() : actual.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (expected[i] != actual[i])
            return "trace line " + std::to_string(i + 1) + ": expected '" + expected[i] +
                   "', got '" + actual[i] + "'";
    }
    if (expected.size() > n)
        return "trace line " + std::to_string(n + 1) + ": expected '" + expected[n] +
               "', the trace ended";
    if (actual.size() > n)
        return "trace line " + std::to_string(n + 1) + ": expected the end, got '" + actual[n] +
               "'";
    return {};
}

}  // namespace vantor::title_run
