// _newmember(key, value, attributes or null): each member of a class body, and each <- on a
// class, when the class being declared (inherited members included) defines it; the VM does not
// add the member and ignores the result. The arguments rest on reference 8 (unconfirmed); 3.x
// passes a static flag as well (2.2 has none).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""
lastClass <- null

class M {
  function _newmember(key, value, attributes) {
    ::log += key + ":" + typeof value + ":" + (attributes == null ? "null" : attributes.note) + ";"
    ::lastClass = this
    return "ignored"
  }
}
class N extends M {
  x = 1
  </ note = "tagged" /> function f() {}
  static s = 2
  constructor() {}
}
row("each body member, statics and constructor too", log)
row("this is the class being declared", lastClass == N)
row("the members were not added", ("x" in N) + " " + ("f" in N) + " " + ("s" in N))
log = ""
N.extra <- 5
function N::g() {}
row("<- on the class", log + " " + ("extra" in N))
row("nor the constructor", tryIt(function() { return N(1) }))

log = ""
class Own {
  a = 1
  function _newmember(key, value, attributes) { ::log += "own " + key + ";" }
  b = 2
}
row("applies from its own declaration on", log + " " + ("a" in Own) + " " + ("b" in Own))

log = ""
class Plain { y = 1 }
Plain.z <- 2
row("classes without it add members", ("y" in Plain) + " " + Plain.z + " '" + log + "'")

row("instances still refuse <-", tryIt(function() { local n = N(); n.q <- 1 }))
row("a locked class keeps its error", tryIt(function() { N.late <- 1 }))
class Thrower { function _newmember(k, v, a) { throw "refused " + k } }
row("error inside propagates from <-", tryIt(function() { Thrower.z <- 1 }))
row("and from a class body", tryIt(function() { class T2 extends Thrower { y = 1 } }))
