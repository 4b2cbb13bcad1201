// Default-delegate names inside methods of tables: a bare name reaches the table's own slots,
// its delegate's _get, the default delegate, then the root (7.2, unconfirmed order).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

::len <- function() { return "root len" }
row("len() at the top reads the root", len())

local counted = {
  a = 1, b = 2, c = 3
  function count() { return len() }
  function say() { print("print reached the root\n"); return "ok" }
  function has(k) { return rawin(k) }
}
row("bare len() is the table's len", counted.count())
row("bare print reaches the root", counted.say())
row("bare rawin() is the table's rawin", counted.has("a") + " " + counted.has("nothing"))

// A delegate with _get sees the name before the default delegate.
local getter = { a = 1 }
delegate { _get = function(k) { return "got " + k } } : getter
row("_get sees len first", getter.len)
row("calling it calls the string", tryIt(function() : (getter) { return getter.len() }))
getter.count <- function() { return len }
row("bare name in a method goes to _get", getter.count())

// An error inside _get is dropped and the lookup goes on to the default delegate.
local thrower = { a = 1, b = 2 }
delegate { _get = function(k) { throw "no " + k } } : thrower
row("a throwing _get falls through", thrower.len())

// A slot in the delegate chain comes first of all.
local chained = { a = 1 }
delegate { len = function() { return "delegate len" } } : chained
row("delegate slot before the default delegate", chained.len())
