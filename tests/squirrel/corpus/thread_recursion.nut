// Nesting counts across the threads of one machine: recursion through threads
// ends in the catchable overflow instead of exhausting memory.
function f() { local t = newthread(f); return t.call() + 1 }
try { print(f() + "\n") } catch (e) { print("threads: " + e + "\n") }
function g(n) { if (n == 0) return 0; local t = newthread(g); return t.call(n - 1) + 1 }
print("shallow threads: " + g(50) + "\n")
function h() { local t = newthread(function() { return [2, 1].sort(function(a, b) { return h() }) }); return t.call() }
try { h() } catch (e) { print("threads and natives: " + e + "\n") }
// A thread recurses deep on its own stack.
function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1) }
print("deep in a thread: " + newthread(depth).call(100000) + "\n")
print("still running\n")
