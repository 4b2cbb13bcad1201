// Statement ends, switch, loops, local scoping.
function row(label, v) { print(label + " = " + v + "\n") }

// Statements end at a line feed or a semicolon; `(` on a new line starts a new statement.
local a = 1; local b = 2
row("two on one line", a + b)
local pf = function(v) { return "called" }
local res = pf
("not an argument")
row("( on a new line", typeof res)
;
row("empty statements", "ok");;
if (a == 1) row("if on one line", "then") else row("if on one line", "else")

// switch: fall-through, order of case evaluation, ==, continue.
local sw = function(x) {
  local out = ""
  switch (x) {
    case 1: out += "one|"
    case 2: out += "two|"; break
    case 3: out += "three|"
    default: out += "default|"
  }
  return out
}
row("switch 1", sw(1))
row("switch 2", sw(2))
row("switch 3", sw(3))
row("switch 9", sw(9))
local evals = {n = 0}
local ce = function(v) : (evals) { evals.n++; return v }
switch (2) {
  case ce(1): break
  case ce(2): break
  case ce(3): break
}
row("case expressions evaluated", evals.n)
local matched = "none"
switch (1.0) { case 1: matched = "1 == 1.0"; break; default: matched = "default" }
row("switch compares with ==", matched)
matched = "none"
switch ("1") { case 1: matched = "string matched"; break; default: matched = "default" }
row("\"1\" against 1", matched)
matched = "untouched"
switch (7) { case 1: matched = "one" }
row("no match, no default", matched)
local acc = ""
for (local i = 0; i < 4; i++) {
  switch (i) {
    case 1: continue
    case 2: acc += "two"; break
    default: acc += i
  }
  acc += ";"
}
row("continue inside switch", acc)
acc = ""
local k = 0
while (k < 3) {
  k++
  switch (k) { case 2: break }
  acc += k
}
row("break leaves only the switch", acc)

// Loops.
local w = 0, wl = ""
while (true) {
  w++
  if (w == 2) continue
  if (w > 4) break
  wl += w
}
row("while with break and continue", wl)
local dw = 0
do dw++; while (false)
row("do runs once", dw)
local dl = ""
local di = 0
do {
  di++
  if (di == 2) continue
  dl += di
} while (di < 4)
row("do with continue", dl)
local fl = ""
for (local i = 0; i < 10; i++) {
  if (i % 2) continue
  if (i > 6) break
  fl += i
}
row("for with break and continue", fl)
local inf = 0
for (;;) { if (++inf == 5) break }
row("for (;;)", inf)
local pairs = ""
for (local i = 0, j = 5; i < j; i++, j--) pairs += i + "" + j + " "
row("for with comma clauses", pairs)
local fe = ""
foreach (v in [1, 2, 3, 4, 5]) {
  if (v == 2) continue
  if (v == 5) break
  fe += v
}
row("foreach with break and continue", fe)
local grid = ""
for (local x = 0; x < 3; x++) {
  for (local y = 0; y < 3; y++) {
    if (y == 2) break
    grid += x + "" + y + " "
  }
}
row("break leaves the inner loop", grid)

// Locals: blocks, shadowing, declarators.
local s = "outer"
{
  local s = "inner"
  row("inner block", s)
}
row("after the block", s)
local d = 1
local d = 2
// A second declaration in one block shadows the first (5, unconfirmed).
row("same-block shadowing", d)
local p = 3, q = p + 1, r
row("declarators", p + " " + q + " " + r)
::loopVar <- "root loopVar"
for (local loopVar = 0; loopVar < 2; loopVar++) {}
row("loop local ends with the loop", loopVar)
local nestedIf = ""
if (true)
  if (false) nestedIf = "inner then"
  else nestedIf = "inner else"
row("else binds the nearest if", nestedIf)
local cm = 0
cm = 1, cm = cm + 10
row("comma in a statement", cm)
