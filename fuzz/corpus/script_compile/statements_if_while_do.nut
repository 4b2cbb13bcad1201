if (a) b()
if (a) { local x = 1 } else if (c) d() else { e() }
while (i < 3) { i++; if (i == 2) continue; if (i == 5) break }
do { i-- } while (i > 0)
;
