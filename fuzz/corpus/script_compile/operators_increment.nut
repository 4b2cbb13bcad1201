local a = 0
a++
++a
x = a--
x = --a
t.n++
x = ++t[k]
