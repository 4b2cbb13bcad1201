try { f() } catch (e) { throw e }
while (1) { try { if (a) break; continue } catch (e) { break } }
try { return g(1) } catch (e) {}
