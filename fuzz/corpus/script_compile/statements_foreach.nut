foreach (v in t) print(v)
foreach (k, v in [1, 2]) { if (k) continue; break }
