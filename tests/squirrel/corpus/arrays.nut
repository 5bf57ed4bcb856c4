local a = [1, 2, 3]
a.push(4)
a.append(5)
print(a.len() + " " + a[0] + " " + a.top() + "\n")
print(a.pop() + " " + a.len() + "\n")
a.insert(0, 0)
a.insert(5, 9)
print(a[0] + " " + a[5] + " " + a.len() + "\n")
print(a.remove(5) + " " + a.len() + "\n")
a.resize(6, "x")
print(a[5] + " " + a.len() + "\n")
a.resize(2)
print(a.len() + "\n")
local b = [5, 3, 8, 1, 9, 2]
b.sort()
local s = ""
foreach (v in b) s += v + " "
print(s + "\n")
b.sort(function(x, y) { return y <=> x })
s = ""
foreach (v in b) s += v + " "
print(s + "\n")
b.reverse()
s = ""
foreach (v in b) s += v + " "
print(s + "\n")
local c = b.slice(1, 3)
print(c.len() + " " + c[0] + " " + c[1] + " " + b.slice(-2)[0] + "\n")
c.extend([7, 8])
print(c.len() + " " + c[3] + "\n")
local m = array(3, 0)
m[1] = 5
print(m[0] + " " + m[1] + " " + array(2).len() + " " + array(2)[1] + "\n")
local words = ["pear", "apple", "fig"]
words.sort()
print(words[0] + " " + words[1] + " " + words[2] + "\n")
local grid = [[1, 2], [3, 4]]
grid[1][0] = 30
print(grid[1][0] + " " + grid[0].len() + "\n")
local cl = clone grid
cl[0] = "new"
print(typeof grid[0] + " " + cl[0] + "\n")
try { a.remove(10) } catch (e) { print(e + "\n") }
try { a.insert(10, 1) } catch (e) { print(e + "\n") }
try { [].top() } catch (e) { print(e + "\n") }
try { a[10] = 1 } catch (e) { print(e + "\n") }
try { b.sort(function(x, y) { return "bad" }) } catch (e) { print(e + "\n") }
print([1, "a", null, 2.5].len() + " " + [].len() + "\n")
local e = [1 2 3]
print(e.len() + "\n")
