// A compile error is reported with its position.
local a = 1
local b = a b
