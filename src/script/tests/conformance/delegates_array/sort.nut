// Array sort: ascending by the ordering operators or by a compare function (integer or float
// results, a float truncated toward zero); its errors; an inconsistent compare function still ends.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(a) {
  local s = "["
  foreach (i, v in a) s += (i > 0 ? " " : "") + v
  return s + "]"
}

local n = [5, 3, 9, 1, 7, 3, -2, 0]
row("sort returns", n.sort())
row("integers", show(n))
local m = [2.5, 1, -0.5, 3, 1.25]
m.sort()
row("integers and floats", show(m))
local s = ["pear", "apple", "Zebra", "apples", "", "b"]
s.sort()
row("strings", show(s))
local bools = [true, false, true]
bools.sort()
row("bools", show(bools))
local e = []
e.sort()
row("empty", e.len())
local one = ["x"]
one.sort()
row("one element", show(one))

local desc = [4, 1, 3, 2, 5]
desc.sort(function(a, b) { return b - a })
row("compare function descending", show(desc))
local byLen = ["ccc", "a", "bb", "dddd"]
byLen.sort(function(a, b) { return a.len() - b.len() })
row("compare function by length", show(byLen))

// A compare function may return a float: truncated toward zero, so only a difference of at
// least 1 orders two elements.
local points = [{ y = 2.5 }, { y = 0.25 }, { y = -1.0 }, { y = 4.0 }, { y = -2.75 }]
points.sort(function(a, b) { return a.y - b.y })
local ys = []
foreach (p in points) ys.append(p.y)
row("float differences", show(ys))
local floats = [5.5, 1.25, 3.75, -2.5, 0.0]
floats.sort(function(a, b) { return b - a })
row("float differences descending", show(floats))
local base = [5, 1, 4, 2, 3, 7, 6]
function sortedWith(r) : (base) {
  local a = clone base
  a.sort(function(x, y) : (r) { return r })
  return show(a)
}
row("0.5 as 0", sortedWith(0.5) == sortedWith(0))
row("-0.5 as 0", sortedWith(-0.5) == sortedWith(0))
row("-0.99 as 0", sortedWith(-0.99) == sortedWith(0))
row("-1.5 as -1", sortedWith(-1.5) == sortedWith(-1))
row("2.75 as 2", sortedWith(2.75) == sortedWith(2))
row("large floats keep their sign", (sortedWith(3.0e9) == sortedWith(1)) + " " +
    (sortedWith(-3.0e9) == sortedWith(-1)))
row("NaN as 0", sortedWith(sqrt(-1.0)) == sortedWith(0))
row("0 and -1 differ", sortedWith(0) != sortedWith(-1))
row("integer results", sortedWith(-7) == sortedWith(-1))

local mixed = [1, "a", 2]
row("mixed types", tryIt(function() : (mixed) { return mixed.sort() }))
row("mixed types leave the array", show(mixed))
row("null and integer", tryIt(function() { return [null, 1].sort() }))
row("float result", tryIt(function() { return [2, 1].sort(function(a, b) { return 0.5 }) }))
row("string result", tryIt(function() { return [2, 1].sort(function(a, b) { return "-1" }) }))
row("null result", tryIt(function() { return [2, 1].sort(function(a, b) {}) }))
row("bool result", tryIt(function() { return [2, 1].sort(function(a, b) { return true }) }))
row("error in the compare function",
    tryIt(function() { return [2, 1].sort(function(a, b) { throw "cmp failed" }) }))
local kept = [3, 1, 2]
tryIt(function() : (kept) { kept.sort(function(a, b) { throw "no" }) })
row("a failed sort leaves the array", show(kept))
row("compare that is not a function", tryIt(function() { return [2, 1].sort(1) }))

// An inconsistent order: the sort ends with the same elements.
local big = []
for (local i = 0; i < 50; ++i) big.append(i)
::calls <- 0
big.sort(function(a, b) { ::calls++; return ::calls % 3 - 1 })
local sum = 0
foreach (v in big) sum += v
row("inconsistent compare ends", big.len() + " " + sum + " " + (::calls > 0))
local always = [3, 1, 2, 5, 4]
always.sort(function(a, b) { return -1 })
local total = 0
foreach (v in always) total += v
row("always less ends", always.len() + " " + total)

// The compare function may change the array: the sorted elements replace it at the end.
local moving = [3, 1, 2]
moving.sort(function(a, b) : (moving) { moving.clear(); return a - b })
row("array cleared by the compare function", show(moving))
local growing = [3, 1, 2]
growing.sort(function(a, b) : (growing) {
  for (local i = 0; i < 40; ++i) growing.append(i)
  return a - b
})
row("array grown by the compare function", show(growing))
local held = [{ v = 3 }, { v = 1 }, { v = 2 }]
held.sort(function(a, b) : (held) { held.clear(); collectgarbage(); return a.v - b.v })
row("elements kept while the array is cleared", held[0].v + " " + held[1].v + " " + held[2].v)

// Instances with _cmp sort by it.
class Box {
  v = 0
  constructor(x) { v = x }
  function _cmp(o) { return v - o.v }
}
local boxes = [Box(3), Box(1), Box(2)]
boxes.sort()
row("instances by _cmp", boxes[0].v + " " + boxes[1].v + " " + boxes[2].v)
