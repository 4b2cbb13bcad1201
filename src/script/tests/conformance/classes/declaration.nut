// Class declarations, inheritance by copy, construction and the class-call this rule.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class Base {
  x = 1
  static kind = "base"
  items = []
  constructor(v) { x = v }
  function get() { return x }
  function name() { return "Base" }
  function describe() { return name() + ":" + x }
}

class Derived extends Base {
  y = 2;
  constructor(a, b) { Base.constructor(a); y = b }
  function name() { return "Derived" }
  function both() { return Base.get() + y }
}

local b = Base(5)
local d = Derived(7, 3)
row("field set by constructor", b.x)
row("typeof instance", typeof b)
row("typeof class", typeof Base)
row("inherited default and own", d.x + " " + d.y)
row("inherited static", d.kind)
row("override reached through this", d.describe())
row("base method via class call", d.both())
row("parent of derived", Derived.parent == Base)
row("parent of base", Base.parent)
row("constructor argument count", tryIt(function() { return Base() }))
row("constructor too many", tryIt(function() { return Base(1, 2) }))

class Plain { v = 4 }
row("no constructor", Plain().v)
row("no constructor with argument", tryIt(function() { return Plain(1) }))

// `extends` takes any expression evaluating to a class.
local holder = { k = Plain }
class FromExpr extends holder.k { w = 1 }
row("extends expression", FromExpr().v + FromExpr().w)
row("extends a table", tryIt(function() { local tb = {}; return class extends tb {} }))

// Computed keys, `;` separators, dotted names and class expressions.
local ns = { inner = {} }
class ns.inner.Named { ["k" + 1] = 10; z = null; }
row("computed key", ns.inner.Named().k1)
local Anon = class { q = "anon" }
row("class expression", Anon().q)

// instanceof through several bases (2.2: a non-instance on the left is an error).
class Third extends Derived {}
local t = Third(1, 2)
row("instanceof own", t instanceof Third)
row("instanceof two bases up", t instanceof Base)
row("instanceof unrelated", t instanceof Plain)
row("instanceof non-instance", tryIt(function() { return 1 instanceof Base }))
row("instanceof non-class", tryIt(function():(t) { return t instanceof t }))
row("in on instance", ("both" in t) + " " + ("nothere" in t))

// A method of a class called from top level gets the caller's this (reference 4.5).
::marker <- "root"
class Probe { function who() { return this.marker } }
row("class call at top level", Probe.who())

// Attributes on the class and on members are accepted (read later through getattributes).
class Tagged </ tag = "t", n = 1 /> {
  </ hidden = true />
  function m() { return "tagged" }
  </ w = 2 /> static s = 3
}
row("attributes accepted", Tagged().m() + " " + Tagged.s)
