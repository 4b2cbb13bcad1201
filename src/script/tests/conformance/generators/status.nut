// getstatus through a generator's life: suspended before the first resume and between yields,
// running while its own body asks, dead after the end, after an error and after a return.
function row(label, v) { print(label + " = " + v + "\n") }

function selfAware() {
  yield ::gen.getstatus()
  local inner = function() { return ::gen.getstatus() }
  yield inner()
  return "end " + ::gen.getstatus()
}
::gen <- selfAware()
row("before the first resume", gen.getstatus())
row("running, asked by itself", resume gen)
row("between yields", gen.getstatus())
row("running, asked by a called function", resume gen)
row("the last resume", resume gen)
row("after the end", gen.getstatus())

function failing() { yield 1; throw "stop" }
local f = failing()
resume f
try { resume f } catch (e) { row("error " + e, f.getstatus()) }

function looped() { yield "a"; yield "b"; yield "c" }
local l = looped()
foreach (i, v in l) {
  row("inside foreach " + i + " " + v, l.getstatus())
  if (i == 1) break
}
row("after break", l.getstatus())
foreach (v in l) row("rest " + v, l.getstatus())
row("after foreach ran out", l.getstatus())

row("typeof status", typeof looped().getstatus())
row("argument count", (function() { try { return gen.getstatus(1) } catch (e) { return "error: " + e } })())
