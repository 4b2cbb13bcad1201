const A = 1
const B = -2.5
const S = "str"
const N = -2147483648
enum E { X, Y = 10, Z, W = "w", V = -1 }
x = [A, B, S, N, E.X, E.Y, E.Z, E.W, E.V]
y = E
