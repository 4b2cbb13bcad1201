local f = function() { yield; yield 1; return 2 }
local g = function(x) { return x(1) }
local h = function() { return }
return 5
