// _delslot: delete t.k on a table whose delegate defines it; the VM removes nothing itself and
// the delete expression yields null (the metamethod's result is ignored).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""

dd <- { _delslot = function(k) { ::log += "del " + k + " on " + this.id + ";"; return "ignored" } }
t <- delegate dd : { id = "t", a = 1 }
local r = delete t.a
row("_delslot called with the key", log)
row("nothing removed", t.a)
row("delete yields null", r)
log = ""
delete t["zz"]
row("a missing key goes to _delslot too", log)
row("null key keeps its error", tryIt(function() { return delete t[null] }))

log = ""
t2 <- delegate (delegate dd : { id = "mid" }) : { id = "t2", b = 2 }
delete t2.b
row("found through the delegate's delegate", log + " " + t2.b)  // reference 8: unconfirmed

plain <- { a = 1 }
row("without _delslot the slot goes", (delete plain.a) + " " + ("a" in plain))
row("and a missing key is an error", tryIt(function() { return delete plain.a }))

log = ""
own <- { _delslot = function(k) { ::log = "own" }, b = 2 }
row("own _delslot is no metamethod", (delete own.b) + " " + ("b" in own) + " log '" + log + "'")

thrower <- delegate { _delslot = function(k) { throw "keep " + k } } : { c = 3 }
row("error inside propagates", tryIt(function() { return delete thrower.c }))
row("and the slot stays", thrower.c)

class WithDel { x = 1; function _delslot(k) { ::log = "instance" } }
row("instances refuse delete regardless",
    tryIt(function() { local i = WithDel(); return delete i.x }))
