// foreach over generators: one resume per step, keys 0, 1, 2 ..., no element for the final
// return value, and a generator left suspended by break.
function row(label, v) { print(label + " = " + v + "\n") }

function three() { yield "a"; yield "b"; yield "c"; return "final" }
local seen = ""
foreach (k, v in three()) seen += "[" + k + ":" + v + "]"
row("keys and values", seen)

function counter(n) { for (local i = 0; i < n; i++) yield i * 10 }
local values = ""
foreach (v in counter(3)) values += "[" + v + "]"
row("values only", values)

local partial = counter(4)
resume partial
local rest = ""
foreach (k, v in partial) rest += "[" + k + ":" + v + "]"
row("started generator, keys from 0", rest)

local stopped = counter(4)
foreach (v in stopped) { if (v == 10) break }
row("resumed after break", resume stopped)

function bare() { yield; yield }
local nulls = ""
foreach (k, v in bare()) nulls += "[" + k + ":" + v + "]"
row("bare yields", nulls)

function empty() { return "only a return"; yield 1 }
local count = 0
foreach (v in empty()) count++
row("no yield reached", count)

local nested = ""
foreach (i, v in counter(2)) foreach (j, w in counter(2)) nested += "[" + i + j + ":" + (v + w) + "]"
row("nested loops", nested)

function failing() { yield 1; throw "boom" }
local got = ""
try {
  foreach (v in failing()) got += "[" + v + "]"
} catch (e) { got += " error: " + e }
row("error inside the loop", got)
