local x = 3
if (x > 2) print("big\n"); else print("small\n")
if (x < 2) { print("a\n") } else if (x == 3) { print("b\n") } else { print("c\n") }
local i = 0
while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; print("w" + i + " ") }
print("\n")
i = 0
do { print("d" + i + " "); i++ } while (i < 3)
print("\n")
for (local j = 0, k = 10; j < 3; j++, k--) print(j + "/" + k + " ")
print("\n")
for (;;) { print("once\n"); break }
foreach (v in [10, 20, 30]) print(v + " ")
print("\n")
foreach (idx, ch in "abc") print(idx + "=" + ch + " ")
print("\n")
local sum = 0
foreach (k, v in { a = 1, b = 2, c = 3 }) sum += v
print("sum " + sum + "\n")
foreach (i, row in [[1, 2], [3, 4]]) {
  foreach (j, v in row) {
    if (v == 2) continue
    print(i + "," + j + ":" + v + " ")
  }
}
print("\n")
function kind(v) {
  switch (v) {
    case 1: return "one"
    case "s": return "string"
    case 2:
    case 3: return "two or three"
    default: return "other"
  }
}
print(kind(1) + " " + kind("s") + " " + kind(3) + " " + kind(9) + "\n")
local out = ""
switch (2) {
  case 1: out += "1"
  case 2: out += "2"
  case 3: out += "3"; break
  case 4: out += "4"
}
print(out + "\n")
for (local n = 0; n < 3; n++) {
  switch (n) {
    case 1: continue
    default: print("n" + n + " ")
  }
}
print("\n")
