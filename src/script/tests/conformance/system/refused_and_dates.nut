// The system library: the refused functions, date of a given time in UTC, the invalid format,
// the types of clock and time, and clock counting from the process start (a loose bound).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(d) {
  return d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec +
         " wday " + d.wday + " yday " + d.yday
}

row("getenv", tryIt(function() { return getenv("PATH") }))
row("system", tryIt(function() { return system("ls") }))
row("remove", tryIt(function() { return remove("data.txt") }))
row("rename", tryIt(function() { return rename("a.txt", "b.txt") }))
row("epoch", show(date(0, 'u')))
row("leap day", show(date(1709251199, 'u')))
row("before 1970", show(date(-86400, 'u')))
row("last second", show(date(2147483647, 'u')))
local d = date(1000000000, 'u')
local keys = []
foreach (k, v in d) keys.append(k)
keys.sort()
local text = ""
foreach (k in keys) text += k + " "
row("fields", text)
row("invalid format", tryIt(function() { return date(0, 'x') }))
row("a string time", tryIt(function() { return date("0") }))
row("types", typeof clock() + " " + typeof time() + " " + typeof date())
row("clock counts from the process start", clock() >= 0.0 && clock() < 3600.0)
