// The math functions on a table of inputs: float results printed as tostring gives them, floor
// and ceil returning floats, domain errors, abs, atan2's argument order, rand and srand, PI and
// RAND_MAX.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local unary = [
  ["sin", sin, [0, 0.5, -1.5707964, 3.1415927]],
  ["cos", cos, [0, 1, 3.1415927]],
  ["tan", tan, [0, 0.5, -0.7853982]],
  ["asin", asin, [0, 1, -0.5]],
  ["acos", acos, [1, -1, 0.5]],
  ["atan", atan, [0, 1, -1000]],
  ["exp", exp, [0, 1, -1, 10]],
  ["log", log, [1, 2.7182817, 10]],
  ["log10", log10, [1, 1000, 0.01]],
  ["sqrt", sqrt, [0, 2, 16, 1.0e10]],
  ["fabs", fabs, [-2.5, 3, -0.0]],
  ["floor", floor, [1.5, -1.5, 2, -0.25]],
  ["ceil", ceil, [1.5, -1.5, 2, -0.25]],
]
foreach (entry in unary) {
  local text = entry[0] + ":"
  foreach (x in entry[2]) text += " " + entry[1](x)
  row(entry[0], text)
}
row("floor gives a float", typeof floor(3) + " " + typeof ceil(3) + " " + typeof fabs(-3))
row("sqrt(-1) is NaN", sqrt(-1) != sqrt(-1))
row("acos(2) is NaN", acos(2) != acos(2))
row("log(0)", log(0))
row("exp(100)", exp(100))
row("atan2(1, -1)", atan2(1, -1))
row("atan2(-1, 1)", atan2(-1, 1))
row("atan2(0, -1)", atan2(0, -1))
row("pow(2, 10)", pow(2, 10))
row("pow(2, 0.5)", pow(2, 0.5))
row("pow(-8, 2)", pow(-8, 2))
row("pow(0, -1)", pow(0, -1))
row("abs", abs(5) + " " + abs(-5) + " " + abs(-7.9) + " " + abs(0x80000000) + " " + typeof abs(2.5))
row("PI", PI + " " + typeof PI)
row("RAND_MAX", RAND_MAX)
srand(1)
row("rand after srand(1)", rand() + " " + rand() + " " + rand() + " " + rand())
srand(1)
row("again", rand())
local inRange = true
for (local i = 0; i < 200; i++) { local r = rand(); if (r < 0 || r > RAND_MAX) inRange = false }
row("in range", inRange)
row("sin of a string", tryIt(function() { return sin("x") }))
row("pow with one argument", tryIt(function() { return pow(2) }))
