// Generators driven by resume: a lazy start, yielded values, the final value, the three errors,
// errors raised inside the body, try regions across yields, this kept alive.
function row(label, v) { print(label + " = " + v + "\n") }

started <- 0
function counter(n) {
  started++
  for (local i = 0; i < n; i++) yield i * 10
  return "done"
}

local g = counter(2)
row("typeof", typeof g)
row("body not run before resume", started)
row("first resume", resume g)
row("body started once", started)
row("second resume", resume g)
row("final value", resume g)
try { resume g } catch (e) { row("resume dead", "error: " + e) }

function bare() { yield; yield 5 }
local b = bare()
row("bare yield", resume b)
row("yield value", resume b)
row("end without return", resume b)

try { resume 5 } catch (e) { row("resume integer", "error: " + e) }
try { resume counter } catch (e) { row("resume function", "error: " + e) }
try { counter() } catch (e) { row("arguments bound at the call", "error: " + e) }

function selfResume() { yield resume me }
me <- selfResume()
try { resume me } catch (e) { row("resume active", "error: " + e) }
try { resume me } catch (e) { row("active error left it dead", "error: " + e) }

function failing() { yield 1; throw "boom" }
local fg = failing()
row("before the error", resume fg)
try { resume fg } catch (e) { row("error reaches resume", e) }
try { resume fg } catch (e) { row("then dead", "error: " + e) }

function guarded() {
  try { yield 1; throw "inner" } catch (e) { yield "caught " + e }
  yield 3
}
local gg = guarded()
row("try region 1", resume gg)
row("try region 2", resume gg)
row("try region 3", resume gg)

function twice(x) { return x * 2 }
function tailGen() { yield 1; return twice(5) }
local tg = tailGen()
row("before the returned call", resume tg)
row("returned call value", resume tg)
try { resume tg } catch (e) { row("dead after it", "error: " + e) }

function withArgs(a, b = 2) { yield a + b; yield this.tag }
local obj = { tag = "mine", gen = withArgs }
local ga = obj.gen(1)
row("arguments and default", resume ga)
row("this of the call", resume ga)

function varGen(...) { for (local i = 0; i < vargc; i++) yield vargv[i] }
local vgen = varGen("x", "y")
row("vararg 0", resume vgen)
row("vararg 1", resume vgen)

// The generator holds its this (2.2; later versions hold it weakly).
function holder() { yield this.v }
local t = { v = "kept", gen = holder }
local hg = t.gen()
t = null
collectgarbage()
row("this kept alive", resume hg)

// A yield in a nested function makes that function a generator, not the enclosing one.
function notGen() {
  local f = function() { yield 1 }
  return f
}
row("enclosing stays a function", typeof notGen())
row("nested is a generator", typeof notGen()())
row("nested yields", resume notGen()())
