// Reference cycles are released when the machine closes (checked by LeakSanitizer).
local a = {}
a.self <- a
local b = [1]
b.push(b)
local t = {}
t.f <- function() { return t }
local ring = { next = null }
ring.next = { next = ring }
print((a.self == a) + " " + (b[1] == b) + " " + (t.f() == t) + " " + (ring.next.next == ring) + "\n")
