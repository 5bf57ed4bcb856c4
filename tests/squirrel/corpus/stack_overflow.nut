function down(n) { return 1 + down(n + 1) }
try { down(0) } catch (e) { print("script recursion: " + e + "\n") }
class Loop { function _get(k) { return this[k] } }
try { Loop().x } catch (e) { print("metamethod recursion: " + e + "\n") }
function sorter(a, b) { [2, 1].sort(sorter); return 0 }
try { [2, 1].sort(sorter) } catch (e) { print("native recursion: " + e + "\n") }
print((1e30).tointeger() + " " + (-1e30).tointeger() + " " + (2147483520.0).tointeger() + "\n")
print("still running\n")
