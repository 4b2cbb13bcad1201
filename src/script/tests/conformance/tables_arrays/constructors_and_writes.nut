// Table and array constructors, key identity, string indices at the edges, writes through
// delegates, the new-slot operator by type, delete and .parent.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function keysOf(t) {
  local ks = []
  foreach (k, v in t) ks.append(k + "=" + v)
  ks.sort()
  local out = ""
  foreach (i, k in ks) out += (i > 0 ? " " : "") + k
  return out
}

// Constructors: optional commas, a trailing comma, computed keys, function slots, duplicates.
local t = {a = 1 b = 2, ["c" + 1] = 3, [4] = "four", function f() { return "f" }, a = 5,}
row("table slots", t.len())
row("a (last duplicate wins)", t.a)
row("b c1 4", t.b + " " + t.c1 + " " + t[4])
row("function slot", t.f())
row("JSON key refused", tryIt(function() { compilestring("return {\"k\": 1}") }) != null)
local arr = [1 2, 3, "x",]
row("array length", arr.len())
row("array items", arr[0] + arr[1] + arr[2] + arr[3])
row("empty constructors", [].len() + " " + {}.len())

// Keys: 1 and 1.0 differ; strings by content.
local keys = {}
keys[1] <- "int"
keys[1.0] <- "float"
keys["k" + "ey"] <- "string"
row("1 and 1.0 are separate keys", keys.len() + " " + keys[1] + " " + keys[1.0])
row("strings by content", keys["key"])
local orderOf = function(tbl) { local o = ""; foreach (k, v in tbl) o += k + ","; return o }
local many = {}
for (local i = 0; i < 40; i++) many["k" + i] <- i
row("order stable while unchanged", orderOf(many) == orderOf(many))
row("true key", tryIt(function() { local u = {}; u[true] <- 1; return u[true] }))

// Strings: negative indices down to -(len - 1).
local s = "abc"
row("s[0] s[2]", s[0] + " " + s[2])
row("s[-1] s[-2]", s[-1] + " " + s[-2])
row("s[-3]", tryIt(function() : (s) { return s[-3] }))
row("s[3]", tryIt(function() : (s) { return s[3] }))
row("s[\"x\"]", tryIt(function() : (s) { return s["x"] }))
row("s[0] = 1", tryIt(function() : (s) { s[0] = 1 }))

// Arrays: reads and writes by key kind.
row("arr.len is the method", typeof arr.len)
row("arr.nothing", tryIt(function() : (arr) { return arr.nothing }))
row("arr[\"k\"] = 1", tryIt(function() : (arr) { arr["k"] = 1 }))
row("arr[4] = 1", tryIt(function() : (arr) { arr[4] = 1 }))
row("arr[-1] = 1", tryIt(function() : (arr) { arr[-1] = 1 }))
row("arr[1.5] = 9", tryIt(function() : (arr) { arr[1.5] = 9; return arr[1] }))

// Writes through a delegate set the slot where it exists.
local proto = {shared = 1}
local child = delegate proto : {own = 2}
child.shared = 10
row("written in the delegate", proto.shared + " " + ("shared" in child) + " " + child.rawin("shared"))
child.own = 20
row("own slot", child.own)
row("= on a missing slot", tryIt(function() : (child) { child.missing = 1 }))
row("<- makes an own slot", (child.shared <- 99) + " " + child.rawget("shared") + " " + proto.shared)
local setter = delegate { _set = function(k, v) { ::seen <- k + ":" + v } } : {}
setter.q = 7
row("_set on a missing key", ::seen)

// The new-slot operator by type.
class K { x = 1; static s = 1 }
local inst = K()
row("<- on an instance", tryIt(function() : (inst) { inst.y <- 1 }))
row("<- on an array", tryIt(function() : (arr) { arr.y <- 1 }))
row("<- on a string", tryIt(function() { local str = "s"; str.y <- 1 }))
row("<- on null", tryIt(function() { local nn = null; nn.y <- 1 }))
row("= on a float", tryIt(function() { local ff = 1.5; ff.y = 1 }))
row("= on a function", tryIt(function() { local fn = print; fn.y = 1 }))

// delete yields the removed value.
local d = {gone = "value", kept = 1}
row("delete gives the value", delete d.gone)
row("after delete", keysOf(d))
row("delete missing", tryIt(function() : (d) { return delete d.gone }))
row("delete on a class", tryIt(function() { return delete K.x }))
row("delete on a string", tryIt(function() { local str = "s"; return delete str.len }))

// .parent: the delegate of a table, the base of a class.
class Base {}
class Derived extends Base {}
row("table parent", child.parent == proto)
row("table without delegate", {}.parent)
row("class parent", Derived.parent == Base)
row("base class parent", Base.parent)
row("instance parent", tryIt(function() : (inst) { return inst.parent }))
row("integer parent", tryIt(function() { return (5).parent }))
row("string parent", tryIt(function() { return "s".parent }))
row("delegate null removes", (delegate null : child).parent)
row("child after removal reads", tryIt(function() : (child) { return child.shared }))
