// Class and instance default delegates: instance, getattributes, setattributes, rawin, getclass.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class Base </ tag = "base" /> {
  inherited = 1
  function baseMethod() { return "b" }
}
class Foo extends Base {
  </ note = "field" />
  field = 2
  static shared = 3
  constructor() { field = 20 }
  function method() { return field }
}

row("getattributes of the class", Base.getattributes(null).tag)
row("getattributes of a member", Foo.getattributes("field").note)
row("getattributes of a plain member", Foo.getattributes("method"))
row("getattributes of a missing member", tryIt(function() { return Foo.getattributes("nope") }))
row("setattributes returns", Foo.setattributes("method", { kind = "m" }))
row("setattributes took", Foo.getattributes("method").kind)
Foo.setattributes(null, { c = 1 })
row("setattributes of the class", Foo.getattributes(null).c)
row("setattributes of a missing member",
    tryIt(function() { return Foo.setattributes("nope", {}) }))

row("class rawin field", Foo.rawin("field"))
row("class rawin method", Foo.rawin("method"))
row("class rawin static", Foo.rawin("shared"))
row("class rawin inherited", Foo.rawin("inherited") + " " + Foo.rawin("baseMethod"))
row("class rawin constructor", Foo.rawin("constructor"))
row("class rawin missing", Foo.rawin("nope"))
row("class rawin of a delegate method", Foo.rawin("instance"))
row("class rawin null", Foo.rawin(null))
row("class rawin integer", Foo.rawin(1))
row("base rawin of a derived member", Base.rawin("field"))
row("class rawin without a key", tryIt(function() { return Foo.rawin() }))

local bare = Foo.instance()
row("instance runs no constructor", bare.field + " " + (bare instanceof Foo))
row("instance with an argument", tryIt(function() { return Foo.instance(1) }))
local made = Foo()
row("getclass", made.getclass() == Foo)
row("getclass of a base instance", Base().getclass() == Base)
row("instance rawin field", made.rawin("field"))
row("instance rawin method and static", made.rawin("method") + " " + made.rawin("shared"))
row("instance rawin inherited", made.rawin("inherited"))
row("instance rawin missing", made.rawin("nope"))
row("instance rawin of a delegate method", made.rawin("getclass"))
row("instance rawin null", made.rawin(null))

// Class methods taken out and called on something else check their this.
local rawin = Foo.rawin
row("class rawin on a table", tryIt(function() : (rawin) { return rawin.call({}, "a") }))
local irawin = made.rawin
row("instance rawin on a class", tryIt(function() : (irawin) { return irawin.call(Foo, "a") }))

// Delegate methods are no members.
row("rawin is no member", "rawin" in Foo)
row("getclass is no member", "getclass" in made)

// 2.2 has no getbase, rawget, rawset or newmember on classes.
row("getbase", tryIt(function() { return Foo.getbase() }))
row("rawget", tryIt(function() { return Foo.rawget("field") }))
row("rawset", tryIt(function() { return Foo.rawset("field", 1) }))
row("newmember", tryIt(function() { return Foo.newmember("x", 1) }))
