// Long strings are one value per content: equal texts built different ways are
// the same key; texts that differ in one byte anywhere are different keys.
function repeat(s, n) { local r = ""; for (local i = 0; i < n; i++) r += s; return r }
local base = repeat("abcdefgh", 200)
local keys = [base]
foreach (pos in [0, 1, 7, 500, 799, 1598, 1599]) {
  keys.append(base.slice(0, pos) + "#" + base.slice(pos + 1))
}
keys.append(base + "a")
keys.append(base.slice(1))
keys.append(repeat("abcdefgh", 100) + repeat("abcdefgh", 100) + "")
local t = {}
foreach (i, k in keys) t[k] <- i
local n = 0
foreach (k, v in t) n++
print("distinct keys: " + n + " of " + keys.len() + "\n")
print("rebuilt finds the first: " + t[repeat("abcd", 1) + repeat("efghabcd", 199) + "efgh"] + "\n")
foreach (i, k in keys) if (t[k] != i && i != 0) print("lost key " + i + "\n")
print("equal: " + (keys[0] == keys[keys.len() - 1]) + ", differs in the middle: " + (keys[0] == keys[4]) + "\n")
print("compare: " + (keys[1] < keys[0]) + " " + (keys[0] <=> keys[8]) + "\n")
local s = ""
for (local i = 0; i < 20000; i++) s += (i % 10)
print("built: " + s.len() + " " + s.slice(19990) + "\n")
