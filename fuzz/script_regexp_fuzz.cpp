// Fuzz target of the regular-expression engine: the input up to its first NUL byte is a pattern,
// the rest a subject (the pattern itself when there is no NUL). Every pattern compiles or fails
// with one of the engine's messages; every run ends (match, no match, or the step limit) with
// spans inside the subject; a copy answers the same; every byte goes back to the allocator.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "script/lib/regexp.h"
#include "script/memory.h"
#include "script_fuzz_heap.h"

namespace z64fuzz_script_regexp {

namespace {

void regexFuzzCheck(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script_regexp: %s\n", what);
        std::abort();
    }
}

bool regexFuzzKnownError(const char* e) {
    const char* const known[] = {
        "unexpected end of pattern", "expected ')'",      "expected ']'",       "expected '}'",
        "invalid range in class",    "nothing to repeat", "regexp too complex", "out of memory"};
    for (const char* k : known) {
        if (e != nullptr && std::strcmp(e, k) == 0) return true;
    }
    return false;
}

// Runs re and checks the spans; answers the outcome.
sq::RegexResult regexFuzzRun(sq::Regex& re, const char* s, std::size_t n, std::size_t start,
                             bool whole, std::vector<sq::RegexSpan>& spans) {
    spans.assign(static_cast<std::size_t>(sq::regexSpanCount(re)), sq::RegexSpan{-2, -2});
    const sq::RegexResult r = sq::regexExec(re, s, n, start, whole, spans.data());
    if (r != sq::RegexResult::Match) return r;
    const int len = static_cast<int>(n);
    regexFuzzCheck(spans[0].begin >= 0 && spans[0].begin <= spans[0].end && spans[0].end <= len,
                   "whole match outside the subject");
    regexFuzzCheck(!whole || (spans[0].begin == 0 && spans[0].end == len), "match not whole");
    regexFuzzCheck(whole || spans[0].begin >= static_cast<int>(start), "match before start");
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const sq::RegexSpan g = spans[i];
        regexFuzzCheck((g.begin == -1 && g.end == -1) ||
                           (g.begin >= 0 && g.begin <= len && g.end >= 0 && g.end <= len),
                       "group outside the subject");
    }
    return r;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(script_regexp)(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 14)) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const std::size_t patternLength =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data)
                       : size;
    const char* subject = nul != nullptr ? text + patternLength + 1 : text;
    const std::size_t subjectLength = nul != nullptr ? size - patternLength - 1 : size;

    z64fuzz::ScriptFuzzHeap heap;
    const sq::Allocator hooks = heap.hooks();

    const char* error = nullptr;
    sq::Regex* re = sq::regexCompile(hooks, text, patternLength, &error);
    if (re == nullptr) {
        regexFuzzCheck(regexFuzzKnownError(error), "unknown pattern error");
    } else {
        regexFuzzCheck(sq::regexSpanCount(*re) >= 1, "no whole-match span");
        std::vector<sq::RegexSpan> a;
        std::vector<sq::RegexSpan> b;
        regexFuzzRun(*re, subject, subjectLength, 0, true, a);
        const sq::RegexResult first = regexFuzzRun(*re, subject, subjectLength, 0, false, a);
        sq::Regex* copy = sq::regexCopy(*re);
        regexFuzzCheck(copy != nullptr, "copy failed");
        const sq::RegexResult again = regexFuzzRun(*copy, subject, subjectLength, 0, false, b);
        regexFuzzCheck(first == again, "copy answers differently");
        if (first == sq::RegexResult::Match) {
            for (std::size_t i = 0; i < a.size(); ++i) {
                regexFuzzCheck(a[i].begin == b[i].begin && a[i].end == b[i].end,
                               "copy gives other spans");
            }
            // Searching on from inside the match, and from past the end.
            regexFuzzRun(*re, subject, subjectLength, static_cast<std::size_t>(a[0].end), false, a);
        }
        regexFuzzRun(*re, subject, subjectLength, subjectLength + 1, false, a);
        sq::regexDestroy(copy);
        sq::regexDestroy(re);
    }
    regexFuzzCheck(heap.bytes == 0 && heap.blocks == 0, "bytes not returned");
    return 0;
}

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_script_regexp
