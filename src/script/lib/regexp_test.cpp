// The regular-expression engine alone: tables of patterns and subjects, pattern errors, the step
// limit, limits of size and nesting, and allocation failure at every point.
#include "regexp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "script/lib/std_libs.h"
#include "script/memory.h"
#include "script/vm_test_support.h"

namespace {

// Spans as "b,e b,e ..." or "none", and the error text on compile failure.
std::string regexEngineRun(const std::string& pattern, const std::string& subject,
                           std::size_t start = 0, bool whole = false) {
    const char* error = nullptr;
    sq::Regex* re =
        sq::regexCompile(sq::defaultAllocator(), pattern.data(), pattern.size(), &error);
    if (re == nullptr) return std::string("error: ") + error;
    sq::RegexSpan spans[16];
    std::string out;
    if (sq::regexSpanCount(*re) > 16) {
        out = "too many groups";
    } else {
        const sq::RegexResult r =
            sq::regexExec(*re, subject.data(), subject.size(), start, whole, spans);
        if (r == sq::RegexResult::NoMatch) {
            out = "none";
        } else if (r != sq::RegexResult::Match) {
            out = r == sq::RegexResult::TooComplex ? "too complex" : "out of memory";
        } else {
            for (int i = 0; i < sq::regexSpanCount(*re); ++i) {
                if (i > 0) out += ' ';
                out += std::to_string(spans[i].begin);
                out += ',';
                out += std::to_string(spans[i].end);
            }
        }
    }
    sq::regexDestroy(re);
    return out;
}

struct RegexEngineCase {
    const char* pattern;
    const char* subject;
    const char* spans;
};

TEST(RegexEngine, SearchTable) {
    const RegexEngineCase cases[] = {
        // literals, '.', anchors
        {"abc", "xxabcxx", "2,5"},
        {"abc", "ababd", "none"},
        {"", "abc", "0,0"},
        {"a.c", "a\nc", "0,3"},
        {"^ab", "abab", "0,2"},
        {"^b", "ab", "none"},
        {"b$", "abb", "2,3"},
        {"^$", "", "0,0"},
        {"a$", "a\n", "none"},
        // alternation: the first alternative that leads to a match wins
        {"cat|dog", "hotdog", "3,6"},
        {"a|ab", "ab", "0,1"},
        {"ab|a", "ab", "0,2"},
        {"x(a|ab)c", "xabc", "0,4 1,3"},
        {"|a", "a", "0,0"},
        // groups, nested, non-capturing, unmatched groups
        {"(a(b)c)", "zabc", "1,4 1,4 2,3"},
        {"(?:ab)+", "ababx", "0,4"},
        {"(a)|(b)", "b", "0,1 -1,-1 0,1"},
        {"(a)?b", "b", "0,1 -1,-1"},
        {"(?:(a)|b)*", "ab", "0,2 0,1"},
        {"(a*)*b", "aab", "0,3 0,2"},
        {"(a|)*b", "b", "0,1 -1,-1"},
        // classes
        {"[a-c]+", "xxbcad", "2,5"},
        {"[^a-c]+", "abxyc", "2,4"},
        {"[a-]+", "b-a-", "1,4"},
        {"[\\]]", "a]", "1,2"},
        {"[\\d_]+", "x1_2y", "1,4"},
        {"[\\n]", "a\nb", "1,2"},
        {"[^\\s]+", "  ab c", "2,4"},
        {"[]a", "a", "none"},
        {"[^]", "\xff", "0,1"},
        // escape classes in the C locale
        {"\\a+", "12ab3", "2,4"},
        {"\\A+", "ab12c", "2,4"},
        {"\\w+", "  a_1!", "2,5"},
        {"\\W+", "ab -c", "2,4"},
        {"\\s+", "a \t\n\v\f\rb", "1,7"},
        {"\\S+", "  ab ", "2,4"},
        {"\\d+", "ab123c", "2,5"},
        {"\\D+", "12ab3", "2,4"},
        {"\\x+", "zzF0a9g", "2,6"},
        {"\\X+", "0fzg1", "2,4"},
        {"\\c+",
         "a\x01\x7f"
         "b",
         "1,3"},
        {"\\C+",
         "\x01"
         "ab\x02",
         "1,3"},
        {"\\p+", "ab!-~c", "2,5"},
        {"\\P+", "!!a1 !", "2,5"},
        {"\\l+", "ABcdE", "2,4"},
        {"\\u+", "abCDe", "2,4"},
        {"\\w", "\xe9", "none"},
        // escapes and quoting
        {"\\t\\n\\r\\f", "x\t\n\r\f", "1,5"},
        {"\\.\\*\\(\\\\", "a.*(\\", "1,5"},
        {"a\\{2\\}", "a{2}", "0,4"},
        // word boundaries
        {"\\bab", "cab ab", "4,6"},
        {"ab\\b", "abc ab", "4,6"},
        {"\\Bab", "ab cab", "4,6"},
        {"\\b", "", "none"},
        {"\\B", "", "0,0"},
        // repeats, greedy with backtracking
        {"a*", "aaa", "0,3"},
        {"a*b", "caaab", "1,5"},
        {"a+", "baa", "1,3"},
        {"ba?", "ba", "0,2"},
        {"a{2}", "aaa", "0,2"},
        {"a{2,}", "aaaa", "0,4"},
        {"a{2,3}", "aaaa", "0,3"},
        {"a{0}b", "ab", "1,2"},
        {"a{3}", "aa", "none"},
        {"(ab){2}", "abababx", "0,4 2,4"},
        {"(a|b){2,3}c", "abbac", "1,5 3,4"},
        {".*x", "axbxc", "0,4"},
        {"(.*)(\\d+)", "ab123", "0,5 0,4 4,5"},
        {"(a+)(a+)", "aaaa", "0,4 0,3 3,4"},
        {"(?:a?){3}b", "ab", "0,2"},
        {"(x*){2,}y", "xy", "0,2 1,1"},
        {"a{1,}b", "aab", "0,3"},
    };
    for (const RegexEngineCase& c : cases) {
        EXPECT_EQ(regexEngineRun(c.pattern, c.subject), c.spans)
            << "pattern " << c.pattern << " subject " << c.subject;
    }
}

TEST(RegexEngine, WholeMatchAndStart) {
    EXPECT_EQ(regexEngineRun("a|ab", "ab", 0, true), "0,2");  // backtracks into the second
    EXPECT_EQ(regexEngineRun("b", "ab", 0, true), "none");
    EXPECT_EQ(regexEngineRun("a*", "", 0, true), "0,0");
    EXPECT_EQ(regexEngineRun("ab", "abab", 2, true), "none");  // start ignored
    EXPECT_EQ(regexEngineRun("ab", "abab", 1), "2,4");
    EXPECT_EQ(regexEngineRun("ab", "abab", 3), "none");
    EXPECT_EQ(regexEngineRun("$", "ab", 2), "2,2");
    EXPECT_EQ(regexEngineRun("", "ab", 3), "none");
    EXPECT_EQ(regexEngineRun("^a", "aa", 1), "none");  // '^' is the text's start only
    // Bytes after a NUL are part of the text.
    EXPECT_EQ(regexEngineRun("b", std::string("a\0b", 3)), "2,3");
    EXPECT_EQ(regexEngineRun(std::string("\0+", 2), std::string("a\0\0", 3)), "1,3");
}

TEST(RegexEngine, PatternErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"ab\\", "unexpected end of pattern"},
        {"[a\\", "unexpected end of pattern"},
        {"(ab", "expected ')'"},
        {"((a)", "expected ')'"},
        {"(?:a", "expected ')'"},
        {"[ab", "expected ']'"},
        {"[a-", "expected ']'"},
        {"[^", "expected ']'"},
        {"a{", "expected '}'"},
        {"a{2", "expected '}'"},
        {"a{2,", "expected '}'"},
        {"a{x}", "expected '}'"},
        {"a{,2}", "expected '}'"},
        {"a{3,2}", "expected '}'"},
        {"[z-a]", "invalid range in class"},
        {"[\\d-z]", "invalid range in class"},
        {"[a-\\d]", "invalid range in class"},
        {"*a", "nothing to repeat"},
        {"a|+", "nothing to repeat"},
        {"(*)", "nothing to repeat"},
        {"a**", "nothing to repeat"},
        {"a+?", "nothing to repeat"},
        {"a{2}{3}", "nothing to repeat"},
        {"{2}", "nothing to repeat"},
        {"^*", "nothing to repeat"},
        {"$+", "nothing to repeat"},
        {"\\b*", "nothing to repeat"},
        {"(?=a)", "nothing to repeat"},
    };
    for (const auto& [pattern, message] : cases) {
        EXPECT_EQ(regexEngineRun(pattern, ""), std::string("error: ") + message) << pattern;
    }
    // A stray ')' at the top is a plain byte.
    EXPECT_EQ(regexEngineRun("a)", "xa)"), "1,3");
}

TEST(RegexEngine, SizeAndNestingLimits) {
    EXPECT_EQ(regexEngineRun("(?:a{200}){200}", ""), "error: regexp too complex");
    EXPECT_EQ(regexEngineRun("a{1000000000}", ""), "error: regexp too complex");
    EXPECT_EQ(regexEngineRun("a{10}{", ""), "error: nothing to repeat");
    std::string deep(150, '(');
    deep += std::string(150, ')');
    EXPECT_EQ(regexEngineRun(deep, ""), "error: regexp too complex");
    std::string nested;
    for (int i = 0; i < 90; ++i) nested += "(?:";
    nested += "a";
    nested += std::string(90, ')');
    EXPECT_EQ(regexEngineRun(nested + "+", "baa"), "1,3");
}

TEST(RegexEngine, StepLimitEndsRunawayBacktracking) {
    // Exponential backtracking: each 'a' may go to either branch of the group.
    EXPECT_EQ(regexEngineRun("(a|a)*b", std::string(40, 'a')), "too complex");
    EXPECT_EQ(regexEngineRun("(a*)*b", std::string(5000, 'a')), "too complex");
    std::string manyA(30, 'a');
    manyA += "!";
    EXPECT_EQ(regexEngineRun("(?:a+)+$", manyA, 0, true), "too complex");
    // Capture records count too, so a long run of captures cannot grow the stack without end.
    EXPECT_EQ(regexEngineRun("(?:((((((((((a))))))))))x?)*c", std::string(200000, 'a')),
              "too complex");
    // Below the limit the same shape still answers.
    EXPECT_EQ(regexEngineRun("(a|a)*b", std::string(10, 'a')), "none");
    EXPECT_EQ(regexEngineRun("(a|a)*b", "aab"), "0,3 1,2");
}

TEST(RegexEngine, WorkLimitEndsLongRunsBetweenChoicePoints) {
    // Each backtrack of the leading .* re-reads a long literal: few steps, much work.
    std::string starThenLiteral = ".*";
    starThenLiteral += std::string(5000, 'a');
    starThenLiteral += 'b';
    EXPECT_EQ(regexEngineRun(starThenLiteral, std::string(5000, 'a')), "too complex");
    // No choice point at all: a long literal tried at every start.
    std::string anyThenLiteral = ".";
    anyThenLiteral += std::string(4000, 'a');
    EXPECT_EQ(regexEngineRun(anyThenLiteral, std::string(4000, 'a')), "too complex");
    // The same literal found at once still answers.
    EXPECT_EQ(regexEngineRun(anyThenLiteral, std::string(4001, 'a')), "0,4001");
    // A plain search of a long text (no choice points) stays a search.
    std::string longText(3000000, 'x');
    EXPECT_EQ(regexEngineRun("[xz]y", longText), "none");
    longText.back() = 'y';
    EXPECT_EQ(regexEngineRun("[xz]y", longText), "2999998,3000000");
}

TEST(RegexEngine, LongPatternGrowsItsProgramByDoubling) {
    // Counts the allocator's calls: a program grown one instruction at a time must not be
    // reallocated (and copied) once per instruction.
    sq::Allocator counting;
    int calls = 0;
    counting.user = &calls;
    counting.allocate = [](void* user, std::size_t size) {
        ++*static_cast<int*>(user);
        return std::malloc(size);
    };
    counting.reallocate = [](void* user, void* block, std::size_t, std::size_t size) {
        ++*static_cast<int*>(user);
        return std::realloc(block, size);
    };
    counting.free = [](void*, void* block, std::size_t) { std::free(block); };
    const std::string literal(15000, 'a');
    const char* error = nullptr;
    sq::Regex* re = sq::regexCompile(counting, literal.data(), literal.size(), &error);
    ASSERT_NE(re, nullptr);
    EXPECT_LT(calls, 40);
    sq::RegexSpan spans[1];
    EXPECT_EQ(sq::regexExec(*re, literal.data(), literal.size(), 0, true, spans),
              sq::RegexResult::Match);
    sq::regexDestroy(re);
}

TEST(RegexEngine, CopyRunsAlone) {
    const char* error = nullptr;
    sq::Regex* re = sq::regexCompile(sq::defaultAllocator(), "(b+)c", 5, &error);
    ASSERT_NE(re, nullptr);
    sq::Regex* copy = sq::regexCopy(*re);
    sq::regexDestroy(re);
    ASSERT_NE(copy, nullptr);
    sq::RegexSpan spans[2];
    ASSERT_EQ(sq::regexExec(*copy, "abbc", 4, 0, false, spans), sq::RegexResult::Match);
    EXPECT_EQ(spans[1].begin, 1);
    EXPECT_EQ(spans[1].end, 3);
    sq::regexDestroy(copy);
}

// Every allocation of compiling, running and copying fails in turn: a clean failure each time,
// and every byte back.
TEST(RegexEngine, AllocationFailureAtEveryPoint) {
    const std::string pattern = "(a|b)*(c[0-9]{2,4})?x";
    const std::string subject = "ababababc123x";
    bool succeeded = false;
    for (std::size_t failAt = 0; failAt < 200 && !succeeded; ++failAt) {
        sq_test::CountingAllocator counting;
        counting.failAt = failAt;
        const sq::Allocator hooks = counting.hooks();
        const char* error = nullptr;
        sq::Regex* re = sq::regexCompile(hooks, pattern.data(), pattern.size(), &error);
        if (re == nullptr) {
            EXPECT_STREQ(error, "out of memory") << failAt;
        } else {
            sq::RegexSpan spans[3];
            const sq::RegexResult r =
                sq::regexExec(*re, subject.data(), subject.size(), 0, false, spans);
            sq::Regex* copy = sq::regexCopy(*re);
            if (r == sq::RegexResult::Match && copy != nullptr) {
                succeeded = true;
                EXPECT_EQ(spans[0].end, 13);
                EXPECT_EQ(spans[2].begin, 8);
            } else if (r != sq::RegexResult::Match) {
                EXPECT_EQ(r, sq::RegexResult::OutOfMemory) << failAt;
            }
            sq::regexDestroy(copy);
            sq::regexDestroy(re);
        }
        EXPECT_EQ(counting.bytes, 0) << failAt;
        EXPECT_EQ(counting.blocks, 0) << failAt;
    }
    EXPECT_TRUE(succeeded);
}

// The library in a VM: regexp objects live in the VM's memory and every failing allocation of
// making and using one is "out of memory" with nothing left behind.
class RegexLibraryTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        ASSERT_TRUE(sq::registerRegexpLibrary(*vm, vm->rootTable()));
    }
};

TEST_F(RegexLibraryTest, AllocationFailureAtEveryPoint) {
    const std::size_t failures = runFailingEachAllocation(
        "local re = regexp(\"(a+)(b)?\")\n"
        "local c = re.capture(\"xaab\")\n"
        "local d = clone re\n"
        "print(c[1].begin + \" \" + c[2].end + \" \" + d.search(\"ba\").begin + \" \" + "
        "re.match(\"a\"))\n",
        "1 4 1 true");
    EXPECT_GT(failures, 5u);
}

// More groups than fit in the search's local room, and searches in a loop reusing the keys.
TEST_F(RegexLibraryTest, ManyGroupsAndRepeatedSearchesKeepTheirSpans) {
    EXPECT_EQ(output("local re = regexp(\"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\")\n"
                     "local c = re.capture(\"xabcdefghij\")\n"
                     "local s = \"\"\n"
                     "foreach (t in c) s += t.begin + \"-\" + t.end + \" \"\n"
                     "local r = regexp(\"\\\\d+\")\n"
                     "local n = 0\n"
                     "local at = 0\n"
                     "while (true) {\n"
                     "  local m = r.search(\"1 22 333\", at)\n"
                     "  if (m == null) break\n"
                     "  n += m.end - m.begin\n"
                     "  at = m.end\n"
                     "}\n"
                     "print(s + n + \" \" + c[0].len() + \" \" + (\"begin\" in c[10]))"),
              "1-11 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11 6 2 true");
    runFailingEachAllocation(
        "print(regexp(\"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\").capture(\"xabcdefghij\")[10].end)", "11");
}

TEST_F(RegexLibraryTest, InstancesWithoutAProgramAreRefused) {
    // An instance made from the class itself (no constructor runs) has no compiled pattern.
    EXPECT_EQ(output("local re = regexp(\"a\")\n"
                     "local bare = re.getclass().instance()\n"
                     "try { bare.match(\"a\") } catch (e) { print(e) }\n"
                     "try { re.subexpcount.call(bare) } catch (e) { print(\" \" + e) }\n"),
              "invalid param invalid param");
}

}  // namespace
