// Counted loops: the condition runs once before each pass, the step after it;
// changes the body makes to the counter or the limit are seen at once.
local calls = { n = 0 }
function limit() { calls.n++; return 5 }
local n = 0
for (local i = 0; i < limit(); i++) n += i
print("sum " + n + ", condition ran " + calls.n + " times\n")
local out = ""
for (local i = 10; i > 0; i--) out += i + " "
print("down: " + out + "\n")
out = ""
for (local i = 0; i <= 20; i += 5) out += i + " "
print("by five: " + out + "\n")
out = ""
local lim = 8
for (local i = 0; i < lim; i++) { out += i + " "; if (i == 2) lim = 5; if (i == 3) i = 3 }
print("limit changed: " + out + "\n")
out = ""
for (local i = 0; i != 10; i++) { if (i % 2) continue; out += i + " "; if (i == 6) i = 7 }
print("counter changed: " + out + "\n")
out = ""
for (local x = 0.5; x < 3; x++) out += x + " "
print("float counter: " + out + "\n")
out = ""
for (local s = "a"; s < "aaaa"; s += "a") out += s + " "
print("strings: " + out + "\n")
local wraps = 0
for (local i = 2147483645; i > 0; i++) wraps++
print("wraps after " + wraps + "\n")
local never = 0
for (local i = 0; i < 0; i++) never++
for (local i = 5; i < 3; i++) never++
while (never > 100) never++
print("never: " + never + "\n")
local w = 0, passes = 0
while (w < 1000) { w += 7; passes++ }
print("while: " + w + " " + passes + "\n")
local total = 0
for (local i = 0; i < 4; i++) for (local j = 0; j < i; j++) { if (j == 2) break; total += 10 * i + j }
print("nested: " + total + "\n")
local k = 0
for (;;) { if (++k == 4) break }
print("no condition: " + k + "\n")
local i = 3
local old = i++
print("postfix value: " + old + " " + i + "\n")
try { for (local i = null; i < 3; i++) {} } catch (e) { print("null counter: " + e + "\n") }
try { for (local i = 0; i < 3; i++) { if (i == 1) i = "x" } } catch (e) { print("string counter: " + e + "\n") }
function badlimit() {
  for (local i = 0;
       i < "3"; i++) {}
}
badlimit()
