// foreach over tables (order not relied on), arrays and strings.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local t = {a = 1, b = 2, c = 3}
delegate {hidden = 100} : t
local expected = {a = 1, b = 2, c = 3}
local count = 0, sum = 0, wrong = 0
foreach (k, v in t) {
  count++
  sum += v
  if (!(k in expected) || expected[k] != v) wrong++
  else delete expected[k]
}
row("table slots visited", count)
row("table values summed", sum)
row("table pairs wrong", wrong)
row("every key seen once", tryIt(function() : (expected) {
  foreach (k, v in expected) return "left over " + k
  return "yes"
}))
local valuesOnly = 0
foreach (v in t) valuesOnly += v
row("values only", valuesOnly)
local emptyRuns = 0
foreach (k, v in {}) emptyRuns++
row("empty table", emptyRuns)

local arr = ["x", "y", "z"]
local text = ""
foreach (i, v in arr) text += i + v + " "
row("array pairs", text)
text = ""
foreach (v in arr) text += v
row("array values", text)
local seenNull = 0
foreach (v in [null, null]) if (v == null) seenNull++
row("null elements", seenNull)
text = ""
foreach (i, v in arr) {
  if (i == 0) arr[2] = "changed"
  text += v
}
row("element changed ahead", text)

local bytes = ""
foreach (i, b in "A\xE9z") bytes += i + ":" + b + " "
row("string bytes", bytes)
local n = 0
foreach (b in "") n++
row("empty string", n)

// Changing a table while iterating it never breaks the loop.
local big = {}
for (local i = 0; i < 16; i++) big[i] <- i
local steps = 0
foreach (k, v in big) {
  steps++
  if (steps < 40) big[k + 1000] <- v
  delete big[k]
  if (steps > 1000) break
}
row("changed during foreach", steps > 0 ? "survived" : "never ran")
local drop = {p = 1, q = 2, r = 3}
local visits = 0
foreach (k, v in drop) {
  visits++
  foreach (other, w in drop) if (other != k) delete drop[other]
}
row("deleting the others", visits >= 1 && visits <= 3 ? "finished" : "wrong")

// Other types cannot be iterated.
row("foreach over an integer", tryIt(function() { foreach (v in 5) {} }))
row("foreach over null", tryIt(function() { foreach (v in null) {} }))
row("foreach over a float", tryIt(function() { foreach (v in 1.5) {} }))
row("foreach over a bool", tryIt(function() { foreach (v in true) {} }))
row("foreach over a function", tryIt(function() { foreach (v in print) {} }))
