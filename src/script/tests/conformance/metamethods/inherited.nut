// _inherited: class D extends B when B (its members, inherited included) defines it; this is
// the new class D, the argument D's attributes or null; the result is ignored. The arguments
// rest on reference 8 (unconfirmed).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""
lastClass <- null

class B {
  function _inherited(attributes) {
    ::log += typeof this + " attrs " + (attributes == null ? "null" : attributes.tag) + ";"
    ::lastClass = this
    return "ignored"
  }
}
row("declaring the base itself", "'" + log + "'")
class D extends B {}
row("fires on extends, no attributes", log)
row("this is the new class", (lastClass == D) + " " + (lastClass != B))
log = ""
class E extends B </ tag = "e" /> {}
row("the class attributes are passed", log)
log = ""
class G extends D {}
row("through a base's inherited copy", log + " " + (lastClass == G))

log = ""
class Solo {}
class H extends Solo { function _inherited(a) { ::log += "own;" } }
row("not for a class without extends, nor for its own", "'" + log + "'")

class Thrower { function _inherited(a) { throw "no heirs" } }
row("error inside propagates", tryIt(function() { class X extends Thrower {} }))
row("and the class statement did not finish", "X" in this)
