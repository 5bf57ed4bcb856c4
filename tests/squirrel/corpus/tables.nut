local t = { a = 1, b = "two", ["c"] = 3, [4] = "four", [1.5] = "float key" }
print(t.a + " " + t.b + " " + t.c + " " + t[4] + " " + t[1.5] + " " + t.len() + "\n")
t.d <- 4
t.a = 10
print(t.a + " " + t.d + " " + t.len() + "\n")
print(("a" in t) + " " + ("zz" in t) + " " + (4 in t) + " " + t.rawin("b") + "\n")
local removed = delete t.a
print(removed + " " + ("a" in t) + " " + t.len() + "\n")
t.rawset("e", 5)
print(t.rawget("e") + " " + t.rawdelete("e") + " " + t.rawdelete("e") + " " + t.rawin("e") + "\n")
local c = clone t
c.b = "changed"
print(t.b + " " + c.b + "\n")
local nested = { inner = { deep = { value = "found" } } }
print(nested.inner.deep.value + " " + nested["inner"]["deep"]["value"] + "\n")
nested.inner.deep.value = "set"
print(nested.inner.deep.value + "\n")
local keys = 0, total = 0
local big = {}
for (local i = 0; i < 100; i++) big[i] <- i * 2
for (local i = 0; i < 100; i += 2) delete big[i]
foreach (k, v in big) { keys++; total += v }
print(keys + " " + total + " " + big.len() + " " + big[99] + "\n")
local same = {}
same[1] <- "int"
same[1.0] <- "float"
same["1"] <- "string"
print(same[1] + " " + same[1.0] + " " + same["1"] + " " + same.len() + "\n")
local t2 = { x = 1 y = 2, z = 3 }
print(t2.x + t2.y + t2.z + "\n")
local proto = { greet = function() { return "hi " + name } }
local obj = delegate proto : { name = "bob" }
print(obj.greet() + " " + ("greet" in obj) + "\n")
print(typeof t + " " + (t == t) + " " + (t == c) + "\n")
print((obj.parent == proto) + " " + ({}.parent) + "\n")
local purge = {}
for (local i = 0; i < 50; i++) purge["k" + i] <- i
foreach (k, v in purge) delete purge[k]
print(purge.len() + "\n")
for (local round = 0; round < 20; round++) {
  for (local i = 0; i < 30; i++) purge[i] <- i
  for (local i = 0; i < 30; i++) delete purge[i]
}
purge.last <- 1
print(purge.len() + " " + purge.last + " " + ("0" in purge) + "\n")
