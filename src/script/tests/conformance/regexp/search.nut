// Regular expressions: match, search and capture over a table of patterns and subjects.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function span(t) { return t == null ? "null" : t.begin + "," + t.end }
function spans(a) {
  if (a == null) return "null"
  local s = ""
  foreach (i, t in a) s += (i > 0 ? " " : "") + span(t)
  return s
}
// Control bytes shown as <code>.
function show(s) {
  local out = ""
  foreach (c in s) out += c < 32 ? "<" + c + ">" : c.tochar()
  return out
}
// One line per case: whole match, search position, captures.
function check(p, s) {
  local re = regexp(p)
  row(show(p) + " on " + show(s), re.match(s) + " | " + span(re.search(s)) + " | " + spans(re.capture(s)))
}

// anchors and '.'
check("abc", "xxabcxx")
check("abc", "abc")
check("^ab", "abab")
check("^b", "ab")
check("b$", "abb")
check("^$", "")
check("a.c", "abc")
check("a.c", "a\nc")
// alternation: the first alternative that leads to a match wins
check("cat|dog", "hotdog")
check("a|ab", "ab")
check("x(a|ab)c", "xabc")
// nested capturing and non-capturing groups, groups taking no part
check("(a(b)c)", "zabc")
check("(?:ab)+", "ababx")
check("(a)|(b)", "b")
check("(a)?b", "b")
check("((a)|(b))+", "ab")
// classes with ranges and negation
check("[a-c]+", "xxbcad")
check("[^a-c]+", "abxyc")
check("[a-]+", "b-a-")
check("[\\]x]+", "a]x]")
check("[\\d_]+", "x1_2y")
// every escape class (C locale)
check("\\a+", "12ab3")
check("\\A+", "ab12c")
check("\\w+", "  a_1!")
check("\\W+", "ab -c")
check("\\s+", "a \t\n\rb")
check("\\S+", "  ab ")
check("\\d+", "ab123c")
check("\\D+", "12ab3")
check("\\x+", "zzF0a9g")
check("\\X+", "0fzg1")
check("\\c+", "a\t\nb")
check("\\C+", "\tab\n")
check("\\p+", "ab!-~c")
check("\\P+", "!!a1 !")
check("\\l+", "ABcdE")
check("\\u+", "abCDe")
check("\\t\\n\\r\\f", "x\t\n\r\f")
check("\\.\\*\\(", "a.*(")
// word boundaries
check("\\bab", "cab ab")
check("ab\\b", "abc ab")
check("\\Bab", "ab cab")
// every repeat form, greedy with backtracking
check("a*", "aaa")
check("a*b", "caaab")
check("a+", "baa")
check("ba?", "ba")
check("a{2}", "aaa")
check("a{2,}", "aaaa")
check("a{2,3}", "aaaa")
check("a{3}", "aa")
check("(ab){2}", "abababx")
check("(a|b){2,3}c", "abbac")
check(".*x", "axbxc")
check("(.*)(\\d+)", "ab123")
check("(a+)(a+)", "aaaa")

// search and capture from a start index
::re <- regexp("a(b)?")
row("search from 0", span(re.search("xabab")))
row("search from 2", span(re.search("xabab", 2)))
row("search from 4", span(re.search("xabab", 4)))
row("search from 5", span(re.search("xabab", 5)))
row("search from 6", span(re.search("xabab", 6)))
row("search from -1", span(re.search("xabab", -1)))
row("capture from 2", spans(re.capture("xabab", 2)))
row("capture from 3", spans(re.capture("xaba", 3)))
row("capture missing", spans(re.capture("xyz")))
row("search float start", span(re.search("xabab", 2.9)))
row("^ with a start", span(regexp("^a").search("aa", 1)))
row("match whole strings", re.match("ab") + " " + re.match("abx") + " " + re.match(""))
