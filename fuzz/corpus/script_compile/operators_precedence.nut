x = a || b && c
x = a | b ^ c & d
x = a == b < c
x = a << b + c * d
x = a - b - c
x = -a * ~b + !c
x = typeof a + clone b
x = resume g
x = delete t.k
