// _cloned(original): after clone, on the new object; an instance's through its class (inherited
// included), a table's through its delegate. The result is ignored.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""

class P {
  id = 0
  tag = null
  constructor(i) { id = i; ::log += "ctor " + i + ";" }
  function _cloned(original) {
    ::log += "cloned " + original.id + " self " + (this == original) + ";"
    tag = "copy"
    return "ignored"
  }
}
local p = P(1)
local q = clone p
row("no constructor, _cloned on the copy", log)
row("the copy changed by _cloned", q.tag + " " + p.tag)
row("the clone is the new instance", (q instanceof P) + " " + (q != p))
class Q extends P {}
log = ""
clone Q(2)
row("inherited _cloned", log)

cd <- { _cloned = function(original) { this.copied <- original.n } }
t <- delegate cd : { n = 3 }
local c = clone t
row("table through its delegate", c.copied + " " + ("copied" in t))
row("the delegate is shared", c.parent == cd)
cd2 <- delegate cd : { extra = 0 }
local c2 = clone (delegate cd2 : { n = 4 })
row("found through the delegate's delegate", c2.copied)  // reference 8: unconfirmed

log = ""
own <- { _cloned = function(o) { ::log = "own" } }
clone own
row("own _cloned is no metamethod", "'" + log + "'")

class Thrower { function _cloned(o) { throw "no copies" } }
row("error inside propagates", tryIt(function() { return clone Thrower() }))
row("arrays have no metamethods", (clone [1, 2])[1])
