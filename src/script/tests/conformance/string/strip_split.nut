// strip, lstrip and rstrip with every white-space byte; split with several separators, empty
// pieces and an empty string.
function row(label, v) { print(label + " = [" + v + "]\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function pieces(a) {
  local s = a.len() + ":"
  foreach (p in a) s += "<" + p + ">"
  return s
}

local padded = " \t\n\v\f\rmiddle part\r\f\v\n\t "
row("strip", strip(padded))
row("lstrip length", lstrip(padded).len())
row("rstrip length", rstrip(padded).len())
row("lstrip keeps the end", lstrip(padded).slice(-6) == "\r\f\v\n\t " && lstrip(padded)[0] == 'm')
row("rstrip keeps the start", rstrip(padded).slice(0, 6) == " \t\n\v\f\r")
row("only space", strip(" \t \n") + "|" + lstrip("  ") + "|" + rstrip("  "))
row("empty", strip(""))
row("no space", strip("word"))
row("other control bytes stay", strip("\x01x\x01").len())
row("strip a number", tryIt(function() { return strip(5) }))

row("split a,,b", pieces(split("a,,b", ",")))
row("split empty", pieces(split("", ",")))
row("split no separator found", pieces(split("abc", ";")))
row("split no separators", pieces(split("abc", "")))
row("split only separators", pieces(split(";;", ";")))
row("split several", pieces(split("k=v; x=y;z", "=; ")))
row("split trailing", pieces(split("a b ", " ")))
row("split one argument", tryIt(function() { return split("a") }))
