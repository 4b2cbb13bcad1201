// _nexti drives foreach over an instance or userdata: key = _nexti(previous key, null first),
// stopping on null; value = a get of the key from the object (_get included).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""

class Range {
  n = 0
  constructor(k) { n = k }
  function _nexti(previous) {
    ::log += (previous == null ? "null" : previous) + ","
    if (previous == null) return n > 0 ? 0 : null
    return previous + 1 < n ? previous + 1 : null
  }
  function _get(k) { return k * 10 }
}
local s = ""
foreach (k, v in Range(3)) s += k + ":" + v + " "
row("keys from _nexti, values through _get", s)
row("previous keys passed", log)
log = ""
local count = 0
foreach (v in Range(0)) ++count
row("null at once: no step", count + " " + log)
s = ""
foreach (v in Range(2)) s += v + " "
row("value-only form", s)

class Fields {
  a = 1
  b = "two"
  function _nexti(previous) {
    if (previous == null) return "a"
    return previous == "a" ? "b" : null
  }
}
class MoreFields extends Fields { c = 3 }
s = ""
foreach (k, v in MoreFields()) s += k + "=" + v + " "
row("fields read directly, inherited _nexti", s)
s = ""
foreach (k, v in Range(5)) {
  if (k == 2) break
  s += k
}
row("break leaves the loop", s)

class BadKey { function _nexti(previous) { return previous == null ? "nothere" : null } }
row("unreadable key", tryIt(function() { foreach (k, v in BadKey()) {} }))
class ThrowingGet {
  function _nexti(previous) { return previous == null ? 5 : null }
  function _get(k) { throw "no " + k }
}
// The error inside _get is swallowed (2.2; 3.x propagates), so the key is unreadable.
row("a throwing _get", tryIt(function() { foreach (k, v in ThrowingGet()) {} }))
class ThrowingNext { function _nexti(previous) { throw "stop" } }
row("error inside _nexti propagates", tryIt(function() { foreach (k, v in ThrowingNext()) {} }))
class Plain {}
row("instance without _nexti", tryIt(function() { foreach (k, v in Plain()) {} }))

// A table iterates its own slots; a _nexti in its delegate is not used.
s = ""
foreach (k, v in delegate { _nexti = function(p) { return null } } : { only = 1 }) s += k + v
row("tables ignore _nexti", s)
