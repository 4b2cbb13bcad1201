// _call: the object is this, the caller's this comes first.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class C {
  name = "c"
  function _call(caller, a, b) { return typeof caller + " " + a + " " + b + " " + name }
}
class W { function _call(caller, x) { return caller.tag + x } }
class D extends W {}
class CallErr { function _call(caller) { throw "in call" } }

local c = C()
row("instance _call from top level", c(1, 2))
w <- W()
local h = { tag = "H", w = w, d = D(), function viaBare() { return w(1) },
            function viaMember() { return this.w(2) }, function inherited() { return d(3) } }
row("bare name call", h.viaBare())
row("member call", h.viaMember())
row("inherited _call", h.inherited())
row("argument count", tryIt(function() { return w() }))
row("error inside propagates", tryIt(function() { return CallErr()() }))

tc <- delegate { _call = function(caller, x) { return "called " + x + " on " + this.id } } : { id = "T" }
row("table through its delegate", tc(9))
ownCall <- { _call = function(caller) { return 1 } }
row("own _call is no metamethod", tryIt(function() { return ownCall() }))


class NoCall {}
noCall <- NoCall()
row("instance without _call", tryIt(function() { return noCall() }))
