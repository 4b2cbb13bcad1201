local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
local function shadow(shadow) { return shadow }
local function listed() : (listed) { return listed }
local r = fact(3)
