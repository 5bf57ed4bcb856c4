print((1 && 2) + " " + (0 && 2) + " " + (null || "d") + " " + (1 || 2) + " " + (false || 0) + "\n")
counter <- { calls = 0 }
function side() { counter.calls++; return true }
local r = false && side()
r = true || side()
print("calls " + counter.calls + "\n")
r = true && side()
print("calls " + counter.calls + "\n")
print(!0 + " " + !1 + " " + !null + " " + !"" + " " + !0.0 + " " + ![] + "\n")
print((1 == 1) + " " + (1 != 2) + " " + ("a" == "a") + " " + (null == null) + " " + (null == 0) + " " + (0 == false) + "\n")
print((1 < 2 ? "yes" : "no") + " " + (0 ? "t" : "f") + " " + (1 ? 2 ? "a" : "b" : "c") + "\n")
print((3 <=> 2) + " " + (2 <=> 3) + " " + (2 <=> 2) + " " + ("b" <=> "a") + "\n")
print((1 <= 1) + " " + (2 >= 3) + " " + ("abc" < "abd") + "\n")
local x = null
print((x == null ? "null" : "set") + "\n")
if ("") print("empty string is true\n")
if (0.0) print("never\n"); else print("0.0 is false\n")
