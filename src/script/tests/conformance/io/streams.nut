// File streams through the host's file provider: opening, readn/writen for every type code,
// readblob, writeblob, seek with each origin, tell, len, eos, flush, and read-only streams.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

row("open a missing file", tryIt(function() { return file("missing.bin", "rb") }))
row("a bad mode", tryIt(function() { return file("missing.bin", "q") }))

::fh <- file("numbers.bin", "w+b")
row("typeof", typeof ::fh)
row("instanceof file", ::fh instanceof file)
fh.writen(-2, 'i')
fh.writen(-3, 's')
fh.writen(65535, 'w')
fh.writen(-4, 'c')
fh.writen(200, 'b')
fh.writen(1.5, 'f')
fh.writen(0.25, 'd')
fh.writen(123456, 'l')
fh.writen(0x1FF, 'b')      // the low 8 bits
fh.writen(0x12345, 's')    // the low 16 bits
fh.writen(7.9, 'i')        // a float is truncated
fh.writen(3, 'f')          // an integer written as a float
row("len after the writes", fh.len())
row("tell after the writes", fh.tell())
row("eos at the end", fh.eos())
row("flush", fh.flush())
row("an unknown type code", tryIt(function() { return ::fh.writen(1, 'x') }))

row("seek to the start", fh.seek(0))
row("eos at the start", fh.eos())
row("readn i", fh.readn('i'))
row("readn s", fh.readn('s'))
row("readn w", fh.readn('w'))
row("readn c", fh.readn('c'))
row("readn b", fh.readn('b'))
row("readn f", fh.readn('f'))
row("readn d", fh.readn('d'))
row("readn l", fh.readn('l'))
row("readn b of 0x1FF", fh.readn('b'))
row("readn s of 0x12345", fh.readn('s'))
row("readn i of 7.9", fh.readn('i'))
row("readn f of 3", fh.readn('f'))
row("readn with an unknown code", tryIt(function() { return ::fh.readn('q') }))
row("readn past the end", tryIt(function() { return ::fh.readn('i') }))

row("seek -3 from the end", fh.seek(-3, 'e'))
row("tell", fh.tell())
row("a short read", tryIt(function() { return ::fh.readn('i') }))
row("seek 1 from the start", fh.seek(1, 'b'))
row("seek 2 from current", fh.seek(2, 'c'))
row("tell", fh.tell())
row("seek before the start", fh.seek(-1, 'b'))
row("seek past the end", fh.seek(100))
row("tell unchanged", fh.tell())
row("a bad origin", tryIt(function() { return ::fh.seek(0, 'x') }))

fh.seek(-4, 'e')
local part = fh.readblob(10)
row("readblob of 10 with 4 left", typeof part + " " + part.len())
row("its bytes", part[0] + " " + part[1] + " " + part[2] + " " + part[3])
row("readblob at the end", tryIt(function() { return ::fh.readblob(1) }))

local data = blob()
data.writen(0x64636261, 'i')
fh.seek(0, 'e')
fh.writeblob(data)
fh.writeblob(blob())
row("len after writeblob", fh.len())
fh.seek(-4, 'e')
local back = fh.readblob(4)
row("written blob read back", back.readn('i'))
::fh = null

// A file opened for reading only refuses writes.
::ro <- file("numbers.bin", "rb")
row("length on reopening", ro.len())
row("writen on a read stream", tryIt(function() { return ::ro.writen(1, 'b') }))
row("writeblob on a read stream", tryIt(function() { return ::ro.writeblob(blob(1)) }))
row("first number again", ro.readn('i'))
::ro = null

// "a" appends; "w" empties.
local app = file("numbers.bin", "ab")
app.writen(9, 'b')
row("append mode length", app.len())
app = file("numbers.bin", "w")
row("write mode empties", app.len())
row("readblob of an empty file", tryIt(function() { return file("numbers.bin", "r").readblob(4) }))
