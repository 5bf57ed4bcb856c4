try {
  throw "plain"
} catch (e) {
  print("1 " + e + "\n")
}
try { throw 42 } catch (e) { print("2 " + typeof e + " " + e + "\n") }
try { throw { code = 7 } } catch (e) { print("3 " + e.code + "\n") }
function thrower(n) { if (n == 0) throw "deep"; return thrower(n - 1) }
try { thrower(5) } catch (e) { print("4 " + e + "\n") }
try {
  try { throw "inner" } catch (e) { print("5 " + e + "\n"); throw "rethrown" }
} catch (e) { print("6 " + e + "\n") }
function msg(f) { try { f() } catch (e) { return e } return "no error" }
print(msg(function() { local x = null; return x + 1 }) + "\n")
print(msg(function() { return 1 / 0 }) + "\n")
print(msg(function() { return 1 % 0 }) + "\n")
print(msg(function() { return 1 < "a" }) + "\n")
print(msg(function() { local x = 5; return x() }) + "\n")
print(msg(function() { return nosuchvar }) + "\n")
print(msg(function() { return [1, 2][5] }) + "\n")
print(msg(function() { local t = {}; t.z = 1 }) + "\n")
print(msg(function() { local a = function(x) {}; a(1, 2) }) + "\n")
print(msg(function() { return -"s" }) + "\n")
print(msg(function() { return 1 | 1.5 }) + "\n")
print(msg(function() { local t = {}; return delete t.q }) + "\n")
print(msg(function() { return [].pop() }) + "\n")
print(msg(function() { return "abc".tointeger() }) + "\n")
print(msg(function() { foreach (x in 5) {} }) + "\n")
print(msg(function() { local t = {}; t[null] <- 1 }) + "\n")
print(msg(function() { return {} + 1 }) + "\n")
for (local i = 0; i < 3; i++) {
  try { if (i == 1) break; print("loop " + i + "\n") } catch (e) {}
}
function inloop() {
  foreach (v in [1, 2, 3]) {
    try { if (v == 2) return "returned " + v } catch (e) {}
  }
}
print(inloop() + "\n")
try { throw "after" } catch (e) { print("7 " + e + "\n") }
