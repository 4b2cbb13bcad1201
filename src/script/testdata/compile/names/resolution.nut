const C = 7
local outer = 1
local shadow = 2
local f = function (p) : (shadow) {
    local l = 3
    return [l, p, shadow, C, outer, this.outer, undefined]
}
local C = "local"
return C
