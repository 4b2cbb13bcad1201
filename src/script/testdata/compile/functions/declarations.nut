function f(a, b) { return a + b }
function a::b::c() {}
local t = { function m(x) { return this } }
local anon = function () {}
