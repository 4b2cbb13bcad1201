local d = delegate p : { x = 1 }
x = t.parent
x = C.parent.parent
function f(...) { return vargv[vargc - 1] }
