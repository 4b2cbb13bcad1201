// _get and _set only for missing keys; errors inside them are swallowed (2.2; 3.x propagates).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
lastSet <- null

class G {
  field = 1
  static st = "static"
  function _get(k) { return "got " + k }
  function _set(k, v) { ::lastSet = k + "=" + v }
}
class H extends G {}
g <- G()
row("existing field", g.field)
row("static", g.st)
row("missing key", g.other)
row("inherited _get", H().zz)
g.field = 5
row("field set directly", g.field + " " + lastSet)
g.missing = 7
row("missing key written", lastSet)
row("in ignores _get", "other" in g)
class N { function _get(k) { return null } }
row("_get giving null", N().zzz)

// An error inside _get/_set is dropped: the access goes on (root fallback, then the index error).
class Strict {
  function _get(k) { throw "no " + k }
  function _set(k, v) { throw "refused" }
  function useGlobal() { return helper() }
  function missing() { return nothere }
}
function helper() { return "helper ran" }
row("global reached through a throwing _get", Strict().useGlobal())
row("then the index error", tryIt(function() { return Strict().nothing }))
row("from a method", tryIt(function() { return Strict().missing() }))
row("throwing _set", tryIt(function() { Strict().q = 1 }))

// Tables: _get and _set of the delegate, after the delegate chain.
dm <- { _get = function(k) { return "d:" + k }, known = 1 }
t <- delegate dm : { own = 2 }
row("own slot", t.own)
row("delegate slot first", t.known)
row("missing key via delegate _get", t.zz)
row("in ignores _get", "zz" in t)
ownGet <- { _get = function(k) { return 1 } }
row("own _get is no metamethod", tryIt(function() { return ownGet.zz }))
ts <- delegate { _set = function(k, v) { ::lastSet = "t " + k + "=" + v } } : { a = 1 }
lastSet = null
ts.a = 2
row("existing slot set", ts.a + " " + lastSet)
ts.b = 3
row("missing key written", lastSet + " " + ("b" in ts))
ownSet <- { _set = function(k, v) { ::lastSet = "own" } }
row("own _set is no metamethod", tryIt(function() { ownSet.q = 1 }))
