// collectgarbage() frees objects that only reference cycles keep alive.
local keep = { name = "kept" }
keep.self <- keep
function makecycles(n) {
  for (local i = 0; i < n; i++) {
    local a = {}, b = [a]
    a.b <- b
    local c = { f = null }
    c.f = function() { return c }
  }
}
makecycles(10)
local freed = collectgarbage()
print((freed >= 40) + " " + keep.self.name + "\n")
print(collectgarbage() + "\n")
class Node { next = null }
local n1 = Node(), n2 = Node()
n1.next = n2
n2.next = n1
n1 = null
n2 = null
print((collectgarbage() >= 2) + "\n")
local g = (function() { local t = {}; t.me <- t; yield t; })()
print(typeof resume g + " " + collectgarbage() + " " + g.getstatus() + "\n")
