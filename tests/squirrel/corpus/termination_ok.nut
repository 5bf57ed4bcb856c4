local a = 1; local b = 2
local c = 3
print(a + b + c + "\n")
function f() { return 1 }
function g() { local x = 2; return x }
print(f() + g() + "\n")
{ local d = 4 } print("after block\n")
if (a == 1) print("if one\n")
if (a == 1) { print("braced\n") } else { print("no\n") }
if (a == 2) print("no\n"); else print("else\n")
function h() {
  return
}
print(h() + "\n")
function k() {
  return
  7
}
print(k() + "\n")
local t = { x = 1, y = 2 }; print(t.x + "\n");;
local arr = [1,
  2,
  3]
print(arr.len() + "\n")
local sum = a +
  b
print(sum + "\n")
while (false) {} print("while done\n")
local fn = function() { return "fn" } print(fn() + "\n")
// lines joined where a preprocessor removed // comments
if (a == 1) print("then ") else print("else ")
print("\n")
local joined = { p = 1 q = 2 }
local list = [1 2 3]
print(joined.p + joined.q + list.len() + "\n")
for (local i = 0; i < 1; i++) { } print("after for\n")
function j() { if (a) return 5 else return 6 }
print(j() + "\n")
