// Strings built piece by piece are the same strings as the same text made any other way: ==,
// table keys and `in`, ordering, lengths, for long texts and with a NUL inside.
local a = ""
for (local i = 0; i < 300; i++) a += "ab"
local b = ""
for (local i = 0; i < 150; i++) b += "abab"
print((a == b) + " " + a.len() + "\n")
local t = {}
t[a] <- 1
print((b in t) + " " + t[b] + "\n")
local c = format("%s%s", a.slice(0, 300), a.slice(300))
print((c == a) + " " + c.len() + "\n")
local d = a.slice(0, 599) + "c"
print((d == a) + " " + (d in t) + " " + (d > a) + "\n")
t[d] <- 2
print(t.len() + " " + t[a.slice(0, 599) + "c"] + "\n")
local e = "x\0" + "y"
print((e == "x\0y") + " " + e.len() + " " + (e == "x") + "\n")
local n = 12 + "" + 3.5 + "|"
print((n == "123.5|") + "\n")
