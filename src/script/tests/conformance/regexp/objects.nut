// Regular expressions: the object, subexpcount, pattern errors, argument errors and the step limit.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function span(t) { return t == null ? "null" : t.begin + "," + t.end }

::re <- regexp("(a)(?:b)(c(d))")
row("typeof", typeof re)  // 17.5, unconfirmed
row("type", type(re))
row("subexpcount", re.subexpcount())  // 17.5, unconfirmed
row("subexpcount none", regexp("abc").subexpcount())
row("capture count", re.capture("abcd").len())
::copy <- clone re
row("clone typeof", typeof copy)
row("clone search", span(copy.search("xxabcd")))
row("empty pattern", span(regexp("").search("abc")))
row("NUL in subject", span(regexp("b").search("a\0b")))

// each pattern error
foreach (p in ["ab\\", "(ab", "(?:a", "[ab", "a{2", "a{x}", "a{3,2}", "[z-a]", "[\\d-z]",
               "*a", "a|+", "a**", "^*", "(?=a)"])
  row("pattern " + p, tryIt(function():(p) { return regexp(p) }))

// arguments
row("regexp()", tryIt(function() { return regexp() }))
row("regexp(1)", tryIt(function() { return regexp(1) }))
row("match(1)", tryIt(function() { return re.match(1) }))
row("search start string", tryIt(function() { return re.search("a", "1") }))
row("search too many", tryIt(function() { return re.search("a", 0, 1) }))
row("subexpcount on a table", tryIt(function() { return re.subexpcount.call({}) }))

// a search that needs more than the step limit stops with an error
::slow <- regexp("(a|a)*b")
row("too complex", tryIt(function() { return slow.search("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") }))
row("after the limit", span(slow.search("aab")))
