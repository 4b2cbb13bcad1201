// Compound assignment and ++/-- on locals, slots and root slots; object and key evaluated once.
function row(label, v) { print(label + " = " + v + "\n") }

local n = 10
n += 5
n -= 3
n *= 4
n /= 5
n %= 7
row("local chain", n)
local t = {v = 1, f = 0.5}
t.v += 10
t["v"] *= 3
t.f += 1
row("slot v", t.v)
row("slot f", t.f)
row("postfix on a slot gives the old value", t.v++)
row("then", t.v)
row("prefix on a slot gives the new value", --t.v)
local a = [1, 2, 3]
a[1] += 40
a[2]--
row("array elements", a[0] + " " + a[1] + " " + a[2])
::counter <- 7
::counter += 3
::counter++
row("root slot", ::counter)

// The object and the key are evaluated once.
local calls = {obj = 0, key = 0}
local box = {k = 100}
local getBox = function() : (calls, box) { calls.obj++; return box }
local getKey = function() : (calls) { calls.key++; return "k" }
getBox()[getKey()] += 1
getBox()[getKey()]++
row("box.k", box.k)
row("object evaluations", calls.obj)
row("key evaluations", calls.key)
local str = "ab"
str += 1
str += "c"
row("string +=", str)
local f = 2.5
f *= 2
row("float *=", f)
local i = 7
i /= 2.0
row("integer /= float", i)
local w = 2147483647
w += 1
row("+= wraps", w)
