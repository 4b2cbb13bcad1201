local a = 1
local f = function (p) : (a, b) {
    local g = function () : (a, p, q) { return a + p + q + b }
    return a + b
}
