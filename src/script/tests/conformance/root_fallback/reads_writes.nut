// Root fallback: a failed read or write on the current `this` goes to the root table's own slot.
// The script runs with the root table as `this`.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
local root = this
::g <- "root g"

local obj = {
  name = "obj"
  function bare() { return g }
  function explicit() { return this.g }
  // A variable holding the very object that is `this` (4.3, unconfirmed; defined so).
  function viaLocal() { local self = this; return self.g }
  function other(o) { return o.g }
  function missing() { return nothing_here }
  function setG(v) { g = v }
  function setMissing(v) { h = v }
  function makeSlot(v) { k <- v }
  function rootRead() { return ::g }
  function rootWrite(v) { ::g = v }
  function rootMake(v) { ::made <- v }
  function useGlobalFunction() { return row }
}

row("bare name in a method", obj.bare())
row("explicit this.g", obj.explicit())
row("a local holding this", obj.viaLocal())
row("another object", tryIt(function() : (obj) { return obj.other({}) }))
row("missing everywhere", tryIt(function() : (obj) { return obj.missing() }))
row("global function found", obj.useGlobalFunction() == row)

// Own slots and delegates come before the root.
local own = {g = "own g", function bare() { return g }}
row("own slot first", own.bare())
local withDelegate = {function bare() { return g }}
delegate {g = "delegate g"} : withDelegate
row("delegate before root", withDelegate.bare())

// The fallback reads only the root's own slots, never its delegate.
delegate {viaRootDelegate = "from root's delegate"} : root
row("::name uses the root's delegation", ::viaRootDelegate)
row("bare name in main uses it too", viaRootDelegate)
local probe = {function read() { return viaRootDelegate }}
row("fallback skips the root's delegate", tryIt(function() : (probe) { return probe.read() }))
delegate null : root

// Writes: an existing root slot is assigned; `=` never creates one.
obj.setG("set through a method")
row("::g after a method's write", ::g)
row("obj has no g", "g" in obj)
row("write to a missing name", tryIt(function() : (obj) { return obj.setMissing(1) }))
row("no root slot made", "h" in root)
obj.makeSlot(5)
row("<- makes the slot in this", obj.k)
row("not in the root", "k" in root)
row("::g read", obj.rootRead())
obj.rootWrite("written with ::")
row("::g write", ::g)
obj.rootMake(7)
row("::made <- makes a root slot", ::made)
row("::missing = 1", tryIt(function() { ::missing_slot = 1 }))

// In main `this` is the root: plain writes and reads reach it directly.
g = "main write"
row("main write", ::g)
row("main read of a missing name", tryIt(function() { return absent }))

// A function called plainly keeps the caller's `this`.
local plain = function() { return g }
local holder = {g = "holder g", function callPlain(f) { return f() }}
row("plain call inside a method", holder.callPlain(plain))
row("plain call from main", plain())
