x = a == b in t
x = k in t && y
x = v instanceof C && y
x = a && b in t
