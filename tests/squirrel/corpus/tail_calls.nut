// `return f(...)` reuses the frame: loops far deeper than the frame limit run.
function count(n, acc) { if (n == 0) return acc; return count(n - 1, acc + 1) }
print("count: " + count(1000000, 0) + "\n")
function isEven(n) { if (n == 0) return true; return isOdd(n - 1) }
function isOdd(n) { if (n == 0) return false; return isEven(n - 1) }
print("mutual: " + isEven(600001) + " " + isOdd(600001) + "\n")
// A callee with more registers than the caller, and one with fewer.
function wide(n) { local a = 1, b = 2, c = 3, d = 4, e = 5; if (n == 0) return a + b + c + d + e; return narrow(n - 1) }
function narrow(n) { return wide(n) }
print("frames of other sizes: " + narrow(400000) + "\n")
// Extra arguments reach the callee through vargv; the caller's are gone.
function sum(...) { local s = 0; for (local i = 0; i < vargc; i++) s += vargv[i]; return s }
function relay(n, ...) { if (n == 0) return sum(1, 2, 3); return relay(n - 1, vargv[0], n) }
print("varargs: " + relay(300000, 7) + "\n")
// A method calling itself keeps its `this`; a bound environment is honoured.
class Counter {
  step = 2
  function run(n, acc) { if (n == 0) return acc; return this.run(n - 1, acc + step) }
}
print("method: " + Counter().run(300000, 0) + "\n")
local env = { k = 10 }
env.rec <- function(n) { if (n == 0) return k; return rec(n - 1) }.bindenv(env)
print("bound: " + env.rec(5) + "\n")
// Not a tail call: natives, classes, generators, constructors and calls inside try.
function toNative(s) { return s.len() }
function toClass() { return Counter() }
function gen() { yield 1; yield 2 }
function toGenerator() { return gen() }
print("native: " + toNative("abcd") + ", class: " + toClass().step + ", generator: " + resume toGenerator() + "\n")
class Built {
  v = 0
  constructor(x) { v = x; return helper(x) }
  function helper(x) { return x * 100 }
}
print("constructor: " + Built(3).v + "\n")
function guarded(n) {
  try { return thrower(n) } catch (e) { return "caught " + e }
}
function thrower(n) { throw "e" + n }
print("try: " + guarded(4) + "\n")
// Errors of the callee are the callee's; the wrong argument count is catchable.
function two(a, b) { return a + b }
function badcall() { return two(1) }
try { badcall() } catch (e) { print("arguments: " + e + "\n") }
function deepthrow(n) { if (n == 0) throw "bottom"; return deepthrow(n - 1) }
try { deepthrow(500000) } catch (e) { print("thrown: " + e + "\n") }
// Runaway recursion that is not in tail position still overflows.
function notTail(n) { return 1 + notTail(n + 1) }
try { notTail(0) } catch (e) { print("not a tail call: " + e + "\n") }
