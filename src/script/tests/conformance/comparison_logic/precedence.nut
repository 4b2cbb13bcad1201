// Operator precedence and associativity; `in` and `instanceof` share the level of && and are
// read left to right with it; `in` over every kind of right operand.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

row("1 + 2 * 3", 1 + 2 * 3)
row("(1 + 2) * 3", (1 + 2) * 3)
row("2 - 1 - 1", 2 - 1 - 1)
row("8 / 4 / 2", 8 / 4 / 2)
row("7 % 4 * 2", 7 % 4 * 2)
row("1 + 2 << 1", 1 + 2 << 1)
row("1 << 2 < 5", 1 << 2 < 5)
row("1 < 2 == true", 1 < 2 == true)
row("1 | 2 ^ 3 & 4", 1 | 2 ^ 3 & 4)
row("6 & 3 == 3", tryIt(function() { return 6 & 3 == 3 }))
row("!1 == false", !1 == false)
row("-2 * -3", -2 * -3)
row("- 2 - - 3", - 2 - - 3)
row("typeof 1 + \"x\"", typeof 1 + "x")
row("~1 + 1", ~1 + 1)
row("true || false && false", true || false && false)
row("0 || 1 && 2", 0 || 1 && 2)
local k = 5
row("-k++", -k++)
row("k then", k)
row("-++k", -++k)

// ?: is right-associative and binds looser than ||.
local c = false, d = true
row("c ? 1 : d ? 2 : 3", c ? 1 : d ? 2 : 3)
row("false || true ? \"yes\" : \"no\"", false || true ? "yes" : "no")

// Assignments chain right to left and give the assigned value.
local a, b
a = b = 3
row("a = b = 3", a + " " + b)
local t = {}
row("t.x <- t.y <- 4", (t.x <- t.y <- 4) + " " + t.x + " " + t.y)

// `in` and `instanceof` on the level of &&.
local keys = {k = 1, [true] = "t", [false] = "f"}
row("1 == 1 in keys", 1 == 1 in keys)
row("false && \"k\" in keys", false && "k" in keys)
row("\"k\" in keys && false", "k" in keys && false)
row("\"zz\" in keys || true", "zz" in keys || true)
class C {}
class D {}
local inst = C()
row("inst instanceof C && false", inst instanceof C && false)
row("true && inst instanceof C", true && inst instanceof C)
row("false && inst instanceof C", tryIt(function() : (inst) { return false && inst instanceof C }))
row("inst instanceof D || 7", inst instanceof D || 7)

// `in` by the kind of the right operand.
local arr = [10, 20]
row("1 in [10, 20]", 1 in arr)
row("2 in [10, 20]", 2 in arr)
row("-1 in [10, 20]", -1 in arr)
row("\"len\" in [10, 20]", "len" in arr)
row("0 in \"ab\"", 0 in "ab")
row("-1 in \"ab\"", -1 in "ab")
row("2 in \"ab\"", 2 in "ab")
row("\"len\" in {}", "len" in {})
row("\"k\" through a delegate", "k" in (delegate {k = 1} : {}))
row("\"x\" in class", "x" in C)
class E { x = 1; static s = 2; function m() {} }
row("\"x\" in E", "x" in E)
row("\"s\" in E", "s" in E)
row("\"m\" in E()", "m" in E())
row("\"instance\" in E", "instance" in E)
row("1 in 5", 1 in 5)
row("1 in null", 1 in null)
row("\"x\" in \"x\"", "x" in "x")
