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
// A long chain is freed without deep recursion.
function chain(n) {
  local head = null
  for (local i = 0; i < n; i++) head = { next = head, arr = [head] }
  return head
}
local long = chain(300000)
print(long.next.next.arr[0] == long.next.next.next)
long = null
print(" freed\n")
