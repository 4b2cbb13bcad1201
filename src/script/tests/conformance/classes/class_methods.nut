// The class and instance methods: instance(), getclass(), getattributes and setattributes.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

::built <- 0
class Shape </ kind = "shape" /> {
  w = 1
  tags = []
  </ unit = "px", min = 0 />
  h = 2
  static made = "static"
  constructor(a) { w = a; ::built++ }
  function area() { return w * h }
}

// instance() makes an instance without running the constructor (so without its arguments).
local bare = Shape.instance()
row("instance skips the constructor", ::built)
row("instance fields at defaults", bare.w + " " + bare.h)
row("instance is an instance", typeof bare + " " + (bare instanceof Shape))
row("instance shares default containers", bare.tags == Shape(5).tags)
row("constructor still runs on a call", ::built)
class NoCtor { v = 3 }
row("instance of a class without constructor", NoCtor.instance().v)
row("instance() as a tail call", (function() { return NoCtor.instance() })().v)
// 2.2: nothing can be added once instance() has made an instance either.
class Fresh { a = 1 }
Fresh.instance()
row("instance() locks the class", tryIt(function() { Fresh.b <- 2 }))

// getclass gives the very class; through it the base and the statics are reached. Calling a
// base method through a class object runs it on the caller's this (2.2 only, unconfirmed; later
// versions use `base`), while the class's own methods (instance(), ...) act on the class.
class Square extends Shape {
  constructor(s) { this.getclass().parent.constructor(s); h = s }
  function area() { return "square " + Shape.area() }
}
local sq = Square(4)
row("getclass", sq.getclass() == Square)
row("getclass of a base instance", bare.getclass() == Shape)
row("getclass().parent is the base", sq.getclass().parent == Shape)
row("base constructor through getclass().parent", sq.w + " " + sq.h + " " + ::built)
row("base method through the base class", sq.area())
row("static through getclass", sq.getclass().made)
row("new instance through getclass", sq.getclass().instance().h)

// Attributes: tables, read at class level with null, per member by name; null when none.
row("class attributes", Shape.getattributes(null).kind)
row("member attributes", Shape.getattributes("h").unit + " " + Shape.getattributes("h").min)
row("member without attributes", Shape.getattributes("w"))
row("method without attributes", Shape.getattributes("area"))
row("class without attributes", NoCtor.getattributes(null))
row("missing member", tryIt(function() { return Shape.getattributes("depth") }))
row("inherited with the members", Square.getattributes("h").unit)

// setattributes replaces them and leaves the member's value and kind alone. It returns null, as
// every default method without a stated result.
row("setattributes returns", Shape.setattributes("w", { doc = "width" }))
row("member attributes replaced", Shape.getattributes("w").doc)
row("member value kept", Shape.instance().w)
Shape.setattributes(null, { kind = "replaced" })
row("class attributes replaced", Shape.getattributes(null).kind)
Shape.setattributes("h", null)
row("member attributes removed", Shape.getattributes("h"))
Shape.setattributes("made", { s = 1 })
row("static stays static", tryIt(function():(bare) { bare.made = 2 }))
Shape.setattributes("area", { m = 1 })
row("method stays a method", bare.area())
row("set on a missing member", tryIt(function() { Shape.setattributes("depth", {}) }))
row("set a non-table", tryIt(function() { Shape.setattributes("w", 5) }))
// Replacing a base's attributes after derivation leaves the derived copy alone.
row("derived copy untouched", Square.getattributes("h").unit)
// Attributes stay settable after the first instance: they are not members.
row("attributes after instances", Shape.setattributes("w", { n = 1 }) + " " + Shape.getattributes("w").n)

// Only classes answer these; instances answer getclass only.
row("getattributes on an instance", tryIt(function():(bare) { return bare.getattributes(null) }))
row("getclass on a class", tryIt(function() { return Shape.getclass() }))
row("instance() on an instance", tryIt(function():(bare) { return bare.instance() }))
row("argument count", tryIt(function() { return Shape.getattributes() }))
// A method taken out and called on another value refuses it.
local detached = Shape.instance
row("detached instance()", tryIt(function():(detached) { return detached() }))
