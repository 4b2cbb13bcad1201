// _cmp for the orderings; == and != never call it.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class Num {
  n = 0
  constructor(v) { n = v }
  function _cmp(o) { return n - o.n }
}
class Sub extends Num {}
class TextCmp { function _cmp(o) { return "x" } }
class FloatCmp { function _cmp(o) { return 0.0 } }
class ThrowCmp { function _cmp(o) { throw "cmp failed" } }

a <- Num(1)
local b = Num(2)
row("<", a < b)
row("<=", a <= b)
row(">", a > b)
row(">=", a >= b)
row("<= when equal", a <= Num(1))
row("< when equal", a < Num(1))
row("inherited _cmp", Sub(3) > b)
row("== ignores _cmp", a == Num(1))
row("!= ignores _cmp", a != Num(1))
row("== same object", a == a)
row("string result", tryIt(function() { return TextCmp() < 1 }))
row("float result", tryIt(function() { return FloatCmp() >= 1 }))
row("error inside propagates", tryIt(function() { return ThrowCmp() < 1 }))
row("never on the right", tryIt(function() { return 1 < a }))

// Tables through their delegate.
local t = delegate { _cmp = function(o) { return this.k - o } } : { k = 5 }
row("table <", t < 6)
row("table >", t > 6)
row("table >= equal", t >= 5)
row("table == ignores _cmp", t == 5)
own <- { _cmp = function(o) { return -1 } }
row("own slot is no metamethod", tryIt(function() { return own < 1 }))
