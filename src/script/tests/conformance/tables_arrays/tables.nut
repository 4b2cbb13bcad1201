// Table reads, writes, new slots, delegation, delete and clone.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local grand = {c = "grand c", shared = "grand shared"}
local mid = {b = "mid b", shared = "mid shared"}
local t = {a = "own a", shared = "own shared"}
delegate grand : mid
local r = delegate mid : t
row("delegate yields the table", r == t)

// Reads: own slot, then the delegate chain.
row("own slot", t.a)
row("own slot hides delegates", t.shared)
row("first delegate", t.b)
row("delegate's delegate", t.c)
row("missing", tryIt(function() : (t) { return t.zz }))
row("by computed key", t["a"])

// Writes: own slot, else the slot where the delegate chain has it; never a new slot.
t.a = "own a2"
row("own write", t.a)
t.b = "written through"
row("write lands in the delegate", mid.b)
t.c = "written deep"
row("write lands in the delegate's delegate", grand.c)
row("missing write", tryIt(function() : (t) { t.nothing = 1 }))
row("still missing", "nothing" in t)
t.b <- "own b"
row("<- makes an own slot", t.b)
row("delegate unchanged", mid.b)
t.fresh <- 1
row("<- new slot", t.fresh)
t.fresh <- 2
row("<- on an existing slot assigns", t.fresh)
local dup = {k = 1, k = 2}
row("duplicate constructor key keeps the last", dup.k)

// parent and delegate errors.
row("t.parent == mid", t.parent == mid)
row("mid.parent == grand", mid.parent == grand)
row("grand.parent", grand.parent)
row("array parent", tryIt(function() { return [].parent }))
row("string parent", tryIt(function() { return "s".parent }))
row("integer parent", tryIt(function() { local n = 1; return n.parent }))
row("delegate d : 5", tryIt(function() { return delegate {} : 5 }))
row("delegate d : null", tryIt(function() { return delegate {} : null }))
row("delegate 5 : t", tryIt(function() { return delegate 5 : {} }))
row("delegate [] : t", tryIt(function() { return delegate [] : {} }))
row("cycle", tryIt(function() : (t, grand) { return delegate t : grand }))
row("self cycle", tryIt(function() : (t) { return delegate t : t }))
row("chain unchanged", grand.parent)
local loose = {x = 1}
delegate {y = 2} : loose
delegate null : loose
row("null removes the delegate", loose.parent)
row("y gone", "y" in loose)

// Keys.
local keys = {}
keys[1] <- "integer one"
keys[1.0] <- "float one"
keys["1"] <- "string one"
keys[true] <- "bool true"
row("1", keys[1])
row("1.0", keys[1.0])
row("\"1\"", keys["1"])
row("true", keys[true])
row("key error text for 5", tryIt(function() : (keys) { return keys[5] }))
row("key error text for 2.5", tryIt(function() : (keys) { return keys[2.5] }))
row("key error text for false", tryIt(function() : (keys) { return keys[false] }))
local tableKey = {}
keys[tableKey] <- "by table"
row("table as key", keys[tableKey])
row("another table as key", tryIt(function() : (keys) { return keys[{}] }) != "by table")

// delete.
local d = {x = "x value", y = 2}
delegate {onlyInDelegate = 1} : d
row("delete yields the value", delete d.x)
row("deleted", "x" in d)
row("delete by index", delete d["y"])
row("delete missing", tryIt(function() : (d) { return delete d.x }))
row("delete a delegate's slot", tryIt(function() : (d) { return delete d.onlyInDelegate }))
row("delete from an array", tryIt(function() { local a = [1]; return delete a[0] }))
row("delete from a string", tryIt(function() { local s = "s"; return delete s[0] }))

// clone shares the delegate and copies the slots.
local original = {v = 1, inner = {n = 1}}
delegate {fromDelegate = "shared"} : original
local copy = clone original
row("clone is a new table", copy != original)
row("clone shares the delegate", copy.parent == original.parent)
row("clone reads through it", copy.fromDelegate)
copy.v = 2
row("original slot unchanged", original.v)
copy.inner.n = 5
row("shallow copy", original.inner.n)
row("clone 5", tryIt(function() { return clone 5 }))
row("clone \"s\"", tryIt(function() { return clone "s" }))
row("clone null", tryIt(function() { return clone null }))
row("clone 1.5", tryIt(function() { return clone 1.5 }))
row("clone true", tryIt(function() { return clone true }))

// Other types.
row("read from null", tryIt(function() { local n = null; return n.x }))
row("write to null", tryIt(function() { local n = null; n.x = 1 }))
row("new slot on null", tryIt(function() { local n = null; n.x <- 1 }))
row("read from an integer", tryIt(function() { local n = 1; return n.x }))
row("write to an integer", tryIt(function() { local n = 1; n.x = 1 }))
row("write to a bool", tryIt(function() { local b = true; b.x = 1 }))
