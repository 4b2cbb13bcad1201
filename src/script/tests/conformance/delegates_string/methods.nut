// String default delegate: len, slice, find, tolower, toupper, tostring, weakref and their errors.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function box(s) { return "[" + s + "]" }

::s <- "Hello"
row("len", s.len())
row("len of empty", "".len())
row("len counts a NUL", "a\0b".len())

// slice: negative bounds count from the length (16.4, unconfirmed edge cases).
row("slice 1", s.slice(1))
row("slice 1 3", s.slice(1, 3))
row("slice -3", s.slice(-3))
row("slice 0 -1", s.slice(0, -1))
row("slice -4 -2", s.slice(-4, -2))
row("slice at the end", box(s.slice(5)))
row("slice empty range", box(s.slice(2, 2)))
row("slice whole", s.slice(0, 5))
row("slice keeps a NUL", "a\0b".slice(1).len())
row("slice 3 1", tryIt(function() { return s.slice(3, 1) }))
row("slice 6", tryIt(function() { return s.slice(6) }))
row("slice 0 6", tryIt(function() { return s.slice(0, 6) }))
row("slice -6", tryIt(function() { return s.slice(-6) }))
row("slice -7 -6", tryIt(function() { return s.slice(-7, -6) }))
row("slice without start", tryIt(function() { return s.slice() }))
row("slice with three", tryIt(function() { return s.slice(0, 1, 2) }))
row("slice string start", tryIt(function() { return s.slice("1") }))
row("slice null end", tryIt(function() { return s.slice(1, null) }))

// find: null when missing or when start is outside the string (16.4, unconfirmed edge cases).
::h <- "abcabc"
row("find", h.find("bc"))
row("find from 2", h.find("bc", 2))
row("find from 4", h.find("bc", 4))
row("find from 5", h.find("bc", 5))
row("find missing", h.find("x"))
row("find whole", h.find("abcabc"))
row("find longer", h.find("abcabcd"))
row("find start at the length", h.find("c", 6))
row("find negative start", h.find("a", -1))
row("find empty", h.find(""))
row("find empty from 3", h.find("", 3))
row("find empty at the length", h.find("", 6))
row("find in empty", "".find(""))
row("find past a NUL", "a\0b".find("b"))
row("find a NUL", "a\0b".find("\0"))
row("find integer", tryIt(function() { return h.find(1) }))
row("find string start", tryIt(function() { return h.find("a", "1") }))
row("find nothing", tryIt(function() { return h.find() }))
row("find with three", tryIt(function() { return h.find("a", 0, 1) }))

// Case: ASCII letters only.
row("tolower", "MiXeD 123 @[`{".tolower())
row("toupper", "MiXeD 123 @[`{".toupper())
row("tolower of empty", box("".tolower()))
row("toupper keeps high bytes", "\xC0\xE9z".toupper() == "\xC0\xE9Z")
row("tolower keeps high bytes", "\xC0\xC9Z".tolower() == "\xC0\xC9z")
row("case keeps a NUL", "A\0b".tolower() == "a\0b")
local long = ""
for (local n = 0; n < 300; ++n) long += "ab"
local upper = long.toupper()
row("long toupper", upper.len() + " " + upper.find("a") + " " + upper.slice(596))
row("long tolower", upper.tolower() == long)
row("tolower with an argument", tryIt(function() { return s.tolower(1) }))

row("tostring", s.tostring())
row("tostring is the same string", s.tostring() == s)
row("weakref", typeof s.weakref())
row("weakref ref", s.weakref().ref())
row("string has no rawget", tryIt(function() { return s.rawget(0) }))
// Indexing still gives bytes; only names reach the delegate.
row("index 1", s[1])
row("len in s", "len" in s)
local holder = { m = s.len, l = s.slice }
row("len on a table", tryIt(function() : (holder) { return holder.m() }))
row("slice on a table", tryIt(function() : (holder) { return holder.l(0) }))
