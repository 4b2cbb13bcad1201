// Array and string indexing, array clone.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local a = [10, 20, 30]
row("a[0]", a[0])
row("a[2]", a[2])
row("a[2.9] truncates", a[2.9])
row("a[-0.5] truncates to 0", a[-0.5])
row("a[3]", tryIt(function() : (a) { return a[3] }))
row("a[-1]", tryIt(function() : (a) { return a[-1] }))
row("a[\"x\"]", tryIt(function() : (a) { return a["x"] }))
row("a[null]", tryIt(function() : (a) { return a[null] }))
a[1] = 99
row("a[1] = 99", a[1])
a[0.7] = 11
row("a[0.7] = 11", a[0])
row("a[3] = 1", tryIt(function() : (a) { a[3] = 1 }))
row("a[-1] = 1", tryIt(function() : (a) { a[-1] = 1 }))
row("a[\"x\"] = 1", tryIt(function() : (a) { a["x"] = 1 }))
row("a[true] = 1", tryIt(function() : (a) { a[true] = 1 }))
row("a[3] <- 1", tryIt(function() : (a) { a[3] <- 1 }))
row("a.x", tryIt(function() : (a) { return a.x }))
local mixed = [1, "two", 3.0, null, [4], {five = 5}]
row("mixed[1]", mixed[1])
row("mixed[3]", mixed[3])
row("mixed[4][0]", mixed[4][0])
row("mixed[5].five", mixed[5].five)
row("commas optional", [1 2 3][1])
row("trailing comma", [1, 2,][1])
row("empty array has no 0", 0 in [])

local nested = [[1, 2], {v = 3}]
local copy = clone nested
row("clone is a new array", copy != nested)
copy[0] = "replaced"
row("original element unchanged", typeof nested[0])
copy[1].v = 30
row("elements are shared", nested[1].v)

// Strings: bytes as signed integers, negative indices from the end (2.5, unconfirmed).
local s = "Az\xE9"
row("s[0]", s[0])
row("s[1]", s[1])
row("s[2]", s[2])
row("s[-1]", s[-1])
row("s[-2]", s[-2])
row("s[-3]", tryIt(function() : (s) { return s[-3] }))
row("s[3]", tryIt(function() : (s) { return s[3] }))
row("s[-4]", tryIt(function() : (s) { return s[-4] }))
row("\"\"[0]", tryIt(function() { return ""[0] }))
row("s[0] = 1", tryIt(function() : (s) { s[0] = 1 }))
row("s.x", tryIt(function() : (s) { return s.x }))
row("embedded NUL", "a\0b"[1])
row("\\xFF", "\xFF"[0])
row("\\x7F", "\x7F"[0])
row("\\x80", "\x80"[0])
