// Table default delegate: len, rawget, rawset, rawdelete, rawin, clear, tostring, weakref, their
// return values and errors.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

::d <- { x = 1, y = 2, z = 3 }
::t <- { a = 1, b = 2 }
delegate d : t
local empty = {}
row("len", t.len())
row("len of empty", empty.len())
row("len ignores the delegate", d.len())

row("rawget", t.rawget("a"))
row("plain read reaches the delegate", t.x)
row("rawget skips the delegate", tryIt(function() { return t.rawget("x") }))
row("rawget missing integer key", tryIt(function() { return t.rawget(5) }))
row("rawget null", tryIt(function() { return t.rawget(null) }))
::ints <- { [1] = "int" }
row("rawget 1", ints.rawget(1))
row("rawget 1.0 is another key", tryIt(function() { return ints.rawget(1.0) }))
::getter <- { a = 1 }
// Its _get answers one name and throws for the rest, so the methods are still found (7.2).
delegate { _get = function(k) { if (k == "missing") return "got missing"; throw "no " + k } } : getter
row("plain read offers _get", getter.missing)
row("rawget skips _get", tryIt(function() { return getter.rawget("missing") }))
row("rawget without a key", tryIt(function() { return t.rawget() }))

// A weakref in a slot reads as its object.
local target = { v = 9 }
t.w <- target.weakref()
row("rawget of a weakref slot", typeof t.rawget("w") + " " + t.rawget("w").v)
target = null
row("rawget after the object died", t.rawget("w"))

row("rawset returns null", t.rawset("c", 3))
row("rawset made the slot", t.c)
t.rawset("c", 4)
row("rawset replaces", t.c + " " + t.len())
row("rawset skips the delegate", t.rawset("x", 10) + " " + t.rawget("x") + " " + d.x)
::made <- []
::quiet <- {}
delegate { _newslot = function(k, v) { ::made.append(k) } } : quiet
quiet.rawset("k", 1)
row("rawset skips _newslot", quiet.rawin("k") + " " + made.len())
row("rawset null key", tryIt(function() { return t.rawset(null, 1) }))
::keys <- {}
keys.rawset(1, "i")
keys.rawset(1.0, "f")
row("rawset 1 and 1.0 differ", keys.len() + " " + keys.rawget(1) + " " + keys.rawget(1.0))
keys.rawset(-0.0, "zero")
row("rawset -0.0 is 0.0", keys.rawget(0.0))
row("rawset with one argument", tryIt(function() { return t.rawset("a") }))
row("rawset with three", tryIt(function() { return t.rawset("a", 1, 2) }))

row("rawdelete returns the value", t.rawdelete("a"))
row("rawdelete removed it", t.rawin("a") + " " + ("a" in t))
row("rawdelete missing", t.rawdelete("a"))
row("rawdelete of a delegate slot", t.rawdelete("y") + " " + t.y)
row("rawdelete null", tryIt(function() { return t.rawdelete(null) }))
::deleting <- { k = "kept value" }
::dels <- 0
delegate { _delslot = function(k) { ::dels++ } } : deleting
row("rawdelete skips _delslot", deleting.rawdelete("k") + " " + dels + " " + deleting.len())
local weakTarget = { v = 5 }
t.wd <- weakTarget.weakref()
row("rawdelete of a weakref slot", t.rawdelete("wd").v)

row("rawin own", t.rawin("b"))
row("rawin delegate slot", t.rawin("z") + " " + ("z" in t))
row("rawin null", t.rawin(null))
row("rawin a method name", t.rawin("len"))
row("rawin 1.0 for 1", ints.rawin(1.0))

row("clear returns null", t.clear())
row("clear empties", t.len() + " " + t.rawin("b"))
row("clear keeps the delegate", t.z + " " + (t.parent == d))
row("clear with an argument", tryIt(function() { return t.clear(1) }))

row("tostring", t.tostring().find("(table : 0x") == 0)
::named <- {}
delegate { _tostring = function() { return "named table" } } : named
row("tostring uses _tostring", named.tostring())
row("weakref", t.weakref().ref() == t)

// Names of the default delegate are not slots.
::plain <- { a = 1 }
row("len in t", "len" in plain)
row("t.len() still works", plain.len())
row("an own slot named len wins", { len = 5 }.len)
class Holder { m = null }
local holder = Holder()
holder.m = plain.len
row("len on an instance", tryIt(function() : (holder) { return holder.m() }))
row("integer has no rawin", tryIt(function() { local n = 1; return n.rawin(0) }))
