// bindenv: a copy of the function whose this is always the environment, held weakly.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

function who() { return this == null ? "null" : this.name }
local env = { name = "env" }
local other = { name = "other" }
local bound = who.bindenv(env)
row("bindenv gives a new function", typeof bound + " " + (bound != who))
row("bound call", bound())
row("the bound this wins over call", bound.call(other))
other.m <- bound
row("the bound this wins over a method call", other.m())
row("the original is unbound", who.call(other))
row("rebinding", bound.bindenv(other)())

// Free variables and defaults go with the copy.
local k = 7
local withFree = function(a = 1) : (k) { return this.name + " " + k + " " + a }
row("free variables and defaults", withFree.bindenv(env)())
row("arguments still pass", withFree.bindenv(env)(2))

// Classes and instances as environments.
class Env {
  name = "instance"
  static kind = "class"
}
local envInstance = Env()
row("instance", who.bindenv(envInstance)())
// Held weakly: an environment that only the call's argument held is gone when bindenv returns.
row("temporary instance", who.bindenv(Env())())
row("class", (function() { return this.kind }).bindenv(Env)())

// The environment is held weakly: once it dies the calls get null.
local temp = { name = "temp" }
local f = who.bindenv(temp)
row("alive", f())
temp = null
row("after the environment died", f())

row("integer", tryIt(function() { return who.bindenv(1) }))
row("null", tryIt(function() { return who.bindenv(null) }))
row("array", tryIt(function() { return who.bindenv([]) }))
row("string", tryIt(function() { return who.bindenv("s") }))
row("no argument", tryIt(function() { return who.bindenv() }))

// A bound generator function makes generators running on the environment.
function gen() { yield this.name }
local bg = gen.bindenv(env)
row("bound generator", resume bg())
