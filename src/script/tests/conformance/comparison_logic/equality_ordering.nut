// Equality never raises; ordering raises between incomparable types.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
local t = {}
local a = []
local nan = 0.0 / 0.0

row("1 == 1.0", 1 == 1.0)
row("1 != 1.0", 1 != 1.0)
row("null == false", null == false)
row("0 == false", 0 == false)
row("true == 1", true == 1)
row("\"1\" == 1", "1" == 1)
row("null == null", null == null)
row("null != 0", null != 0)
row("t == t", t == t)
row("{} == {}", t == {})
row("[] == []", a == [])
row("a == t", a == t)
row("\"ab\" == \"a\" + \"b\"", "ab" == "a" + "b")
row("\"a\\0b\" == \"a\\0c\"", "a\0b" == "a\0c")
row("true == true", true == true)
row("2.5 == 2.5", 2.5 == 2.5)
row("nan == nan", nan == nan)
row("nan != nan", nan != nan)
row("16777217 == 16777216.0", 16777217 == 16777216.0)
row("print == print", print == print)

row("1 < 2", 1 < 2)
row("2 <= 2", 2 <= 2)
row("3 > 4", 3 > 4)
row("1 < 1.5", 1 < 1.5)
row("2.0 >= 2", 2.0 >= 2)
row("-1 > -2.5", -1 > -2.5)
row("nan < 1", nan < 1)
row("nan >= 1", nan >= 1)
row("1 > nan", 1 > nan)
row("\"a\" < \"b\"", "a" < "b")
row("\"ab\" < \"abc\"", "ab" < "abc")
row("\"abc\" <= \"ab\"", "abc" <= "ab")
row("\"B\" < \"a\"", "B" < "a")
row("\"b\" >= \"b\"", "b" >= "b")
row("\"\" < \"a\"", "" < "a")
// Strings order by unsigned bytes, past NUL bytes too (3.6, unconfirmed).
row("\"\\xE9\" > \"z\"", "\xE9" > "z")
row("\"a\\0b\" < \"a\\0c\"", "a\0b" < "a\0c")
row("\"a\" < \"a\\0\"", "a" < "a\0")
// Bools order false before true (3.6, unconfirmed); nulls are equal.
row("false < true", false < true)
row("true <= false", true <= false)
row("null <= null", null <= null)
row("null < null", null < null)

row("1 < \"2\"", tryIt(function() { return 1 < "2" }))
row("\"2\" > 1", tryIt(function() { return "2" > 1 }))
row("null < 1", tryIt(function() { return null < 1 }))
row("true >= 1", tryIt(function() { return true >= 1 }))
row("{} < []", tryIt(function() { return {} < [] }))
row("1.5 <= null", tryIt(function() { return 1.5 <= null }))
row("false < null", tryIt(function() { return false < null }))
