for (local i = 0, j = 9; i < j; i++, j--) f(i, j)
for (;;) { if (x) break; continue }
for (k = 0; k < 2; k += 1) {}
