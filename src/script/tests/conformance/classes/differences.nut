// Rows where 2.2 differs from later versions of the language.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(label, f) {
  try { row(label, f()) } catch (e) { row(label, "error: " + e) }
}

class Base { function name() { return "base of " + kind } kind = "?" }
class Derived extends Base {
  kind = "derived"
  // 2.2 has no `base` keyword: the name is looked up like any other and is missing.
  function viaBase() { return base.name() }
  // The 2.2 ways to reach the base: its class object, or the class's parent.
  function viaClass() { return Base.name() }
  function viaParent() { return this.getclass().parent.name() }
}
local d = Derived()
tryIt("base keyword", function() : (d) { return d.viaBase() })
tryIt("through the base class", function() : (d) { return d.viaClass() })
tryIt("through getclass().parent", function() : (d) { return d.viaParent() })

// Tables get a delegate with `delegate d : t` and read it with .parent; there is no
// setdelegate or getdelegate method (later versions have both).
local proto = { greet = "hello" }
local t = delegate proto : {}
row("delegate keyword", t.greet)
row("parent is the delegate", t.parent == proto)
tryIt("setdelegate", function() : (t, proto) { return t.setdelegate(proto) })
tryIt("getdelegate", function() : (t) { return t.getdelegate() })
