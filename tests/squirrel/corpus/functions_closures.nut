function add(a, b) { return a + b }
print(add(2, 3) + "\n")
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1) }
print(fact(10) + "\n")
local counter = 0
local f = function() { return counter }
counter = 5
print("captured " + f() + "\n")
function outer() {
  local v = "outer"
  local inner = function() {
    local deeper = function() { return v + "!" }
    return deeper()
  }
  return inner()
}
print(outer() + "\n")
function makeadder(n) { return function(x) { return x + n } }
local add5 = makeadder(5), add7 = makeadder(7)
print(add5(1) + " " + add7(1) + "\n")
local explicit = function(a) : (counter) { return a + counter }
print(explicit(1) + "\n")
function sumall(...) {
  local s = 0
  for (local i = 0; i < vargc; i++) s += vargv[i]
  return s
}
print(sumall() + " " + sumall(1) + " " + sumall(1, 2, 3, 4) + "\n")
function first(a, ...) { return a + ":" + vargc }
print(first("x") + " " + first("y", 1, 2) + "\n")
function noreturn() {}
print(noreturn() + "\n")
local t = { v = 42, function get() { return v } }
print(t.get() + "\n")
function usethis() { return this.v }
print(usethis.call(t) + " " + usethis.acall([t]) + "\n")
local function localrec(n) { return n }
print(localrec(3) + "\n")
function nested::missing() {}
