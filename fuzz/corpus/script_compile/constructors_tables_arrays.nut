local t = { a = 1, b = 2, }
local u = { a = 1 b = 2
  [3] = 4 }
local v = [1, 2, 3,]
local w = [1 2 "x"]
local e = {}
local n = [[], {}]
