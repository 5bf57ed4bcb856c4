// The stack grows: plain recursion goes far past one fixed block of slots.
function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1) }
print("depth: " + depth(100000) + "\n")
function big(n) {
  local a = n, b = n + 1, c = n + 2, d = n + 3, e = n + 4, f = n + 5, g = n + 6, h = n + 7
  if (n == 0) return 0
  return a + b - c - d + e + f - g - h + 8 + big(n - 1)
}
print("wide frames: " + big(40000) + "\n")
// Values held in the frames below survive the growth.
function keep(n, s) { if (n == 0) return s.len(); local mine = s; local r = keep(n - 1, s + "x"); return mine == s ? r : -1 }
print("kept: " + keep(20000, "") + "\n")
// Runaway recursion ends in a catchable error, also inside a metamethod and
// below a native; the machine runs on and recurses deep again afterwards.
function runaway(n) { return 1 + runaway(n + 1) }
try { runaway(0) } catch (e) { print("runaway: " + e + "\n") }
class Meta { function _get(k) { return ::depth(200000) } }
try { print("metamethod: " + Meta().x + "\n") } catch (e) { print("metamethod: " + e + "\n") }
try { [3, 1, 2].sort(function(a, b) { return runaway(0) }) } catch (e) { print("below a native: " + e + "\n") }
print("again: " + depth(100000) + "\n")
