// `local function name(params) body`: a local bound to the function, which reaches itself
// through that name; its scope is the block, as for any local.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

// Declaration.
local function add(a, b) { return a + b }
row("declared", typeof add + " " + add(2, 3))
local function noArgs() { return "none" } row("same line", noArgs())
local function withDefault(a, b = 10) { return a + b }
row("default parameter", withDefault(1) + " " + withDefault(1, 2))
local function count(...) { return vargc }
row("varargs", count() + " " + count(1, 2, 3))
row("name", compilestring("local function named() { return getstackinfos(1).func }\nreturn named()")())

// Recursion through the local, also when the root has a slot of the same name.
::fact <- function(n) { return "root fact" }
local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
row("recursion", fact(10))
row("root slot untouched", ::fact(3))
local function down(n, acc = "") { return n == 0 ? acc : down(n - 1, acc + n) }
row("with a default", down(5))
local function loop(n) {
  if (n == 0) return "done"
  return loop(n - 1)
}
row("deep tail recursion", loop(20000))
local function isEven(n) { return n == 0 ? true : !isEven(n - 1) }
row("recursion in an expression", isEven(7) + " " + isEven(10))

// The function keeps reaching itself when the outer local changes.
local function steps(n) { return n == 0 ? 0 : 1 + steps(n - 1) }
local kept = steps
steps = null
row("outer local reassigned", kept(4))

// A parameter of the same name hides the function inside it.
local function shadow(shadow) { return shadow }
row("parameter of the same name", shadow(7))
// Inside, the name is a local of the function: assigning it changes only that call's view.
local function once() {
  local first = typeof once
  once = "changed"
  return first + " " + once
}
row("assigned inside", once() + ", " + once())
row("outer local after", typeof once)

// Scoping: the local ends with its block; outside, the name reads this (then the root).
{
  local function inner() { return "inner" }
  row("in the block", inner())
}
row("after the block", tryIt(function() { return inner() }))
local function twice() { return "outer" }
{
  local function twice() { return "block" }
  row("shadowed in a block", twice())
}
row("outer again", twice())
if (true) local function single() { return 1 }
row("as the body of if", tryIt(function() { return single() }))

// Nested functions see the enclosing local only as a listed free variable.
local function helper() { return 40 }
local function user() : (helper) { return helper() + 2 }
row("free variable", user())
local function unlisted() { return helper() }
row("not listed", tryIt(unlisted))
local function outer(n) {
  local g = function() : (outer, n) { return n == 0 ? "end" : n + " " + outer(n - 1) }
  return g()
}
row("captured inside its own body", outer(3))

// Generators and methods.
local function gen(n) {
  for (local i = 0; i < n; i++) yield i
}
local text = ""
foreach (v in gen(4)) text += v
row("generator", text)
local function walk(n) {
  if (n > 0) {
    foreach (v in walk(n - 1)) yield v
  }
  yield n
}
text = ""
foreach (v in walk(3)) text += v
row("recursive generator", text)
class Counter {
  function total(n) {
    local function sum(k) { return k == 0 ? 0 : k + sum(k - 1) }
    return sum(n)
  }
}
row("inside a method", Counter().total(4))
local function who() { return this.v }
local t = { v = "table", function ask() : (who) { return who() } }
row("this of a call through the local", t.ask())

// Errors.
row("no name", tryIt(function() { return compilestring("local function (a) { }") }))
row("a dotted name", tryIt(function() { return compilestring("local function a.b() { }") }))
row("no body", tryIt(function() { return compilestring("local function f()") }))
row("create slot on it", tryIt(function() {
  return compilestring("local function f() { }\nf <- 1")
}))
