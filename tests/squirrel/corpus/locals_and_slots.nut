// locals, assignment, new slots, root access
local a = 1, b, c = a + 1
print(a + " " + b + " " + c + "\n")
a = c = 5
print(a + " " + c + "\n")
g <- 10
print(g + " " + ::g + "\n")
::g = 11
print(g + "\n")
local t = {}
t.x <- 1
t["y"] <- 2
t.x += 4
t.y *= 3
t.y -= 1
t.x /= 2
t.x %= 2
print(t.x + " " + t.y + "\n")
local n = 7
n += 1; n -= 3; n *= 4; n /= 3; n %= 4
print(n + "\n")
function setglobal() { ::h <- "root" }
setglobal()
print(h + "\n")
local r = getroottable()
print(r.h + " " + ("h" in r) + "\n")
