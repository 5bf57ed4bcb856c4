local t = { a = [1, 2, 3], f = function(x, y) { return x * 10 + y } }
print(t.f(t.a[0], t.a[1] > 1 ? t.a[2] : 0) + "\n")
print(t.f(t.f(1, 2), t.a.len()) + "\n")
local s = 0
s += t.a[1] * (t.a[2] - t.a[0]) / (1 + 1)
print(s + " " + [t.a.len(), t.f(1, 1), "x" + t.a[0]].len() + "\n")
t.a[t.a[0]] = t.f(0, 9)
print(t.a[1] + "\n")
local u = t.a[0] ? t.f(t.a[0] || 5, t.a[2] && 7) : null
print(u + "\n")
local q = { x = { y = { z = 1 } } }
q.x.y.z += q.x.y.z * 2
print(q.x["y"].z + "\n")
function v(...) { return vargc }
print(v(1, v(2, 3), (function() { return 4 })(), [5].len()) + "\n")
print("abc".slice(1).toupper().len() + " " + "abc".slice(1).toupper() + "\n")
local m = [[1, 2], [3, 4]]
print(m[m[0][0]][m[0][1] - 1] + " " + (m[1][1] = 40) + " " + m[1][1] + "\n")
local k = 1, w = (k = 2) + k
print(k + " " + w + "\n")
local x = 3, y = 4
local r = x > y ? x - y : y > x ? y - x : 0
print(r + " " + (x, y) + "\n")
local n = null
print((n || "default") + " " + (n && n.field) + "\n")
local cnt = { v = 0 }
function bump() { return ++cnt.v }
local arr = [bump(), bump(), bump()]
print(arr[0] + " " + arr[1] + " " + arr[2] + " " + cnt.v + "\n")
print(-2 * -3 + " " + - - 4 + " " + !!1 + " " + ~~5 + " " + -(1 + 2) + "\n")
print(1 + 2 + "3" + 4 + 5 + "\n")
local big = t.f(t.f(t.f(t.f(1, 1), 1), 1), 1)
print(big + "\n")
