local d = 10
function f(a, b = d, c = "s") { return c }
function g(x, ...) { return vargv[x] + vargc }
function h(...) {}
