local i = 5
print(i++ + " " + i + " " + ++i + " " + i-- + " " + --i + " " + i + "\n")
local t = { n = 1 }
t.n++
++t.n
print(t.n + " " + t.n++ + " " + t.n + " " + --t.n + "\n")
local a = [10, 20]
a[0]++
a[1]--
print(a[0] + " " + a[1] + "\n")
g <- 1
g++
print(g + "\n")
local f = 1.5
f++
print(f + "\n")
try { local s = "x"; s++ } catch (e) { print(e + "\n") }
local n = 0
for (local k = 10; k > 0; k -= 3) n++
print(n + "\n")
