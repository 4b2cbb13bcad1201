// The script and the trace of the golden key-log runs (key_log_run_test_support.h): reading the
// script's lines and comparing a trace with its expectation.
//
// Script lines ('#' starts a comment). Frames count from the first frame after the hand-over
// from the boot to the title; pad lines count the pad's reads from the hand-over (records of the
// key log), as the pad is read again within a frame whenever control passes to another step:
//   pad <read> <buttons> <reads held>    logical buttons: numbers 0..15 or the names below,
//                                        joined by '+'
//   stick <read> <left x> <left y> <right x> <right y> <reads held>
//                                        the sticks, each -1..1 (right and up positive)
//   escape <frame>                       the keyboard's Escape pressed in that frame
//   collapse <frame>                     layer 0 of the current manager cleared and the
//                                        game-over screen added there
//   capture <name> <frame>               the frame presented then, against
//                                        golden/<flow>_<name>.png
//   field                                ends the first part: the run waits for the first frame
//                                        of free walking on the field; the later lines count
//                                        their reads and frames from there
//   pending <request> <frame>            a pending request of the field world raised in that
//                                        frame, whose source comes later: discard (gathered
//                                        items wait for the discard screen) or shop-replenish
//   lp <member> <percent> <frame>        party member 0..8's LP set to that share of its
//                                        maximum in that frame, as battles do later
//   goal <from> <to> <frame>             the recipe-idea goal's progress last shown and now,
//                                        in percent, set in that frame, as synthesis does later
//   post <key> <value> <kind> <frame>    a message posted to the field's marquee in that
//                                        frame, as its sources do
//   fill-basket <free> <frame>           the basket filled with materials of ours in that frame
//                                        until that many slots are free, as a long trip would
//   result <code> <frame>                from that frame on, the placeholder battle ends with the
//                                        result code (0 victory, 1 escape, 2 defeat, 3 draw)
//   level <level> <frame>                every party member's level set in that frame
//   flag <flag> <value> <frame>          an event work flag set in that frame, as the story would
//   use <item> <frame>                   the item used in that frame as the main menu's item
//                                        screen would use it
//   end <frame>                          the run must have ended by then (in the last part)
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

// The lines of one part of a script: before the field line (or the whole script without one),
// and after it.
struct Pending {
    std::string request;  // "discard" or "shop-replenish"
    std::int32_t frame = 0;
};

struct LifePoints {
    std::int32_t member = 0;
    std::int32_t percent = 0;
    std::int32_t frame = 0;
};

struct Goal {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t frame = 0;
};

struct Post {
    std::int32_t key = 0;
    std::int32_t value = 0;
    std::int32_t kind = 0;
    std::int32_t frame = 0;
};

struct FillBasket {
    std::int32_t free = 0;
    std::int32_t frame = 0;
};

// A harness line of two numbers and a frame: result, level, flag (its flag and value) and use.
struct Setting {
    std::string kind;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = -1;
    std::string box;  // item lines: basket, container or temporary
    std::int32_t frame = 0;
};

struct ScriptPart {
    std::vector<Post> posts;
    std::vector<FillBasket> fills;
    std::vector<Setting> settings;
    std::vector<LifePoints> lifePoints;
    std::vector<Goal> goals;
    std::vector<z64test::KeyLogPadLine> pad;
    std::vector<std::int32_t> escapes;
    std::vector<std::int32_t> collapses;
    std::vector<Capture> captures;
    std::vector<Pending> pendings;
};

struct Script {
    // One part, or two with a field line between them.
    std::vector<ScriptPart> parts{1};
    std::int32_t end = -1;
    bool hasFieldPart() const { return parts.size() == 2; }
};

// Names of logical buttons, beside their numbers (decide and cancel as the game asks for them).
struct ButtonName {
    const char* name;
    std::uint32_t button;
};
inline constexpr ButtonName kButtonNames[] = {
    {"square", 0},  {"cancel", 1}, {"decide", 2}, {"triangle", 3}, {"l1", 4},  {"r1", 7},
    {"select", 10}, {"start", 11}, {"left", 12},  {"right", 13},   {"up", 14}, {"down", 15},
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

// A stick value -1..1 as the pad reports it (-127..127).
inline bool readStick(const std::string& word, std::int16_t& out) {
    if (word.empty() || word.size() > 12) return false;
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    if (used != word.size() || !(value >= -1.0 && value <= 1.0)) return false;
    const double scaled = value * 127.0;
    out = static_cast<std::int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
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
        ScriptPart& part = out.parts.back();
        std::int32_t frame = 0;
        if (kind == "pad" && words.size() == 4) {
            z64test::KeyLogPadLine pad;
            if (!readFrameNumber(words[1], pad.frame) || !readButtons(words[2], pad.buttons) ||
                !readFrameNumber(words[3], pad.framesHeld) || pad.framesHeld == 0)
                return where + "expected pad <read> <buttons> <reads held>";
            part.pad.push_back(pad);
        } else if (kind == "stick" && words.size() == 7) {
            z64test::KeyLogPadLine pad;
            bool read = readFrameNumber(words[1], pad.frame);
            for (int i = 0; i < 4 && read; ++i) read = readStick(words[2 + i], pad.sticks[i]);
            if (!read || !readFrameNumber(words[6], pad.framesHeld) || pad.framesHeld == 0)
                return where +
                       "expected stick <read> <left x> <left y> <right x> <right y> <reads held> "
                       "(sticks -1..1)";
            part.pad.push_back(pad);
        } else if (kind == "field" && words.size() == 1) {
            if (out.hasFieldPart()) return where + "a second field line";
            if (out.end >= 0) return where + "a field line after the end";
            out.parts.emplace_back();
        } else if ((kind == "escape" || kind == "collapse" || kind == "end") && words.size() == 2) {
            if (!readFrameNumber(words[1], frame)) return where + "expected " + kind + " <frame>";
            if (kind == "end") {
                if (out.end >= 0) return where + "a second end";
                out.end = frame;
            } else {
                (kind == "escape" ? part.escapes : part.collapses).push_back(frame);
            }
        } else if (kind == "pending" && words.size() == 3) {
            if ((words[1] != "discard" && words[1] != "shop-replenish") ||
                !readFrameNumber(words[2], frame))
                return where + "expected pending <discard or shop-replenish> <frame>";
            part.pendings.push_back(Pending{words[1], frame});
        } else if (kind == "lp" && words.size() == 4) {
            std::int32_t member = 0;
            std::int32_t percent = 0;
            if (!readFrameNumber(words[1], member) || member > 8 ||
                !readFrameNumber(words[2], percent) || percent > 100 ||
                !readFrameNumber(words[3], frame))
                return where + "expected lp <member 0..8> <percent 0..100> <frame>";
            part.lifePoints.push_back(LifePoints{member, percent, frame});
        } else if (kind == "post" && words.size() == 5) {
            Post post;
            if (!readFrameNumber(words[1], post.key) || !readFrameNumber(words[2], post.value) ||
                !readFrameNumber(words[3], post.kind) || !readFrameNumber(words[4], post.frame))
                return where + "expected post <key> <value> <kind> <frame>";
            part.posts.push_back(post);
        } else if (kind == "fill-basket" && words.size() == 3) {
            FillBasket fill;
            if (!readFrameNumber(words[1], fill.free) || !readFrameNumber(words[2], fill.frame))
                return where + "expected fill-basket <free slots> <frame>";
            part.fills.push_back(fill);
        } else if ((kind == "result" || kind == "level" || kind == "use") && words.size() == 3) {
            Setting setting{kind};
            if (!readFrameNumber(words[1], setting.a) ||
                !readFrameNumber(words[2], setting.frame) || (kind == "result" && setting.a > 3))
                return where + "expected " + kind + " <" +
                       (kind == "result"  ? "code 0..3"
                        : kind == "level" ? "level"
                                          : "item") +
                       "> <frame>";
            part.settings.push_back(setting);
        } else if (kind == "flag" && words.size() == 4) {
            Setting setting{kind};
            if (!readFrameNumber(words[1], setting.a) || !readFrameNumber(words[2], setting.b) ||
                !readFrameNumber(words[3], setting.frame))
                return where + "expected flag <flag> <value> <frame>";
            part.settings.push_back(setting);
        } else if (kind == "item" && (words.size() == 5 || words.size() == 6)) {
            Setting setting{kind};
            setting.box = words[1];
            const bool quality = words.size() == 6;
            if ((setting.box != "basket" && setting.box != "container" &&
                 setting.box != "temporary") ||
                !readFrameNumber(words[2], setting.a) || setting.a > 946 ||
                !readFrameNumber(words[3], setting.b) || setting.b < 1 ||
                (quality && !readFrameNumber(words[4], setting.d)) ||
                !readFrameNumber(words[quality ? 5 : 4], setting.frame))
                return where +
                       "expected item <basket|container|temporary> <item 0..946> <count> "
                       "[quality] <frame>";
            part.settings.push_back(setting);
        } else if (kind == "clock" && words.size() == 5) {
            Setting setting{kind};
            if (!readFrameNumber(words[1], setting.a) || !readFrameNumber(words[2], setting.b) ||
                setting.b > 23 || !readFrameNumber(words[3], setting.c) || setting.c > 59 ||
                !readFrameNumber(words[4], setting.frame))
                return where + "expected clock <day> <hour 0..23> <minute 0..59> <frame>";
            part.settings.push_back(setting);
        } else if (kind == "idea" && words.size() == 4) {
            Setting setting{kind};
            if (!readFrameNumber(words[1], setting.a) || !readFrameNumber(words[2], setting.b) ||
                setting.b > 4 || !readFrameNumber(words[3], setting.frame))
                return where + "expected idea <idea> <state 0..4> <frame>";
            part.settings.push_back(setting);
        } else if (kind == "goal" && words.size() == 4) {
            std::int32_t from = 0;
            std::int32_t to = 0;
            if (!readFrameNumber(words[1], from) || from > 100 || !readFrameNumber(words[2], to) ||
                to > 100 || !readFrameNumber(words[3], frame))
                return where + "expected goal <from 0..100> <to 0..100> <frame>";
            part.goals.push_back(Goal{from, to, frame});
        } else if (kind == "capture" && words.size() == 3) {
            if (!isCaptureName(words[1]) || !readFrameNumber(words[2], frame))
                return where + "expected capture <name of a-z, 0-9, _> <frame>";
            for (const ScriptPart& p : out.parts) {
                for (const Capture& c : p.captures)
                    if (c.name == words[1]) return where + "a second capture named " + c.name;
            }
            for (const Capture& c : part.captures)
                if (c.frame == frame) return where + "a second capture at frame " + words[2];
            part.captures.push_back(Capture{words[1], frame});
        } else {
            return where + "unknown or malformed line '" + line + "'";
        }
    }
    if (out.end < 0) return "no end line";
    // Pad lines count reads, which run ahead of frames: only the frame events are checked, those
    // of the last part, whose frames the end counts.
    const ScriptPart& last = out.parts.back();
    std::int32_t latest = 0;
    for (const std::int32_t f : last.escapes) latest = f + 1 > latest ? f + 1 : latest;
    for (const std::int32_t f : last.collapses) latest = f + 1 > latest ? f + 1 : latest;
    for (const Capture& c : last.captures) latest = c.frame + 1 > latest ? c.frame + 1 : latest;
    for (const Pending& p : last.pendings) latest = p.frame + 1 > latest ? p.frame + 1 : latest;
    for (const LifePoints& l : last.lifePoints)
        latest = l.frame + 1 > latest ? l.frame + 1 : latest;
    for (const Goal& g : last.goals) latest = g.frame + 1 > latest ? g.frame + 1 : latest;
    for (const Post& p : last.posts) latest = p.frame + 1 > latest ? p.frame + 1 : latest;
    for (const FillBasket& f : last.fills) latest = f.frame + 1 > latest ? f.frame + 1 : latest;
    for (const Setting& t : last.settings) latest = t.frame + 1 > latest ? t.frame + 1 : latest;
    if (latest > out.end) return "the end comes before the last event or capture";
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
