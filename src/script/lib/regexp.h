// The regular-expression engine of the string library: a pattern compiled into a small program
// that a backtracking matcher runs over bytes (C locale), with an explicit stack and a step limit.
// It needs no VM: every byte comes from the allocator hooks the caller gives.
//
// Syntax: literals, `\` quoting, `^` `$` (start and end of the whole text), `.`, `|`, `( )`,
// `(?: )`, classes `[a-z]` `[^...]`, greedy `* + ? {n} {n,} {n,m}`, escapes `\t \n \r \f`, class
// escapes `\a \A \w \W \s \S \d \D \x \X \c \C \p \P \l \u`, `\b \B`. Leftmost match; the first
// alternative that leads to a match wins.
//
// Limits: a pattern nests at most 100 groups deep and compiles to at most 20,000 instructions
// (beyond either: "regexp too complex"); a run takes at most 1,000,000 steps (a step is an entry
// put on the backtracking stack: a choice point, or the undo record of a capture or loop
// position), past which it stops with TooComplex. So the stack and the time of a run are bounded.
//
// A Regex is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/memory.h"

namespace sq {

class Regex;

struct RegexSpan {
    int begin;
    int end;  // exclusive
};

enum class RegexResult { Match, NoMatch, TooComplex, OutOfMemory };

constexpr std::uint32_t kRegexStepLimit = 1000000;

// Compiles pattern (length bytes, NULs allowed). Null on failure with *error set to static text:
// "unexpected end of pattern", "expected ')'", "expected ']'", "expected '}'", "invalid range in
// class", "nothing to repeat", "regexp too complex" or "out of memory". Missing hooks of the
// allocator are the C heap's.
Regex* regexCompile(const Allocator& allocator, const char* pattern, std::size_t length,
                    const char** error);
// An independent copy (same allocator); null when memory fails.
Regex* regexCopy(const Regex& regex);
// Returns every byte of regex to its allocator; null does nothing.
void regexDestroy(Regex* regex);

// Capturing groups plus one (the whole match).
int regexSpanCount(const Regex& regex);

// Runs regex over text. whole: only a match of all of text (from 0 to length) counts, and start
// is ignored; otherwise the leftmost match beginning at or after start. On Match, spans (room for
// regexSpanCount entries) get the whole match first, then each group in the order of its opening
// parenthesis; a group that took no part has -1, -1. start beyond length gives NoMatch.
RegexResult regexExec(Regex& regex, const char* text, std::size_t length, std::size_t start,
                      bool whole, RegexSpan* spans);

}  // namespace sq
