function worker(a, b) {
  print("start " + a + " " + b + "\n")
  local got = suspend("first")
  print("woke with " + got + "\n")
  got = suspend("second")
  return "finished " + got
}
local th = newthread(worker)
print(th.getstatus() + "\n")
print(th.call(1, 2) + " " + th.getstatus() + "\n")
print(th.wakeup("x") + "\n")
print(th.wakeup("y") + " " + th.getstatus() + "\n")
try { th.wakeup() } catch (e) { print(e + "\n") }
local keep = { v = 1 }
local w = keep.weakref()
print(typeof w + " " + w.ref().v + "\n")
function make() { local t = { v = 2 }; return t.weakref() }
local dead = make()
print(dead.ref() + "\n")
local arr = [1]
local wa = arr.weakref()
print(wa.ref().len() + " " + (5).weakref() + "\n")
