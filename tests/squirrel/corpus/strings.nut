local s = "abc"
print(s + 1 + 2.5 + true + null + "\n")
print(1 + 2 + s + "\n")
print("tab\there \"quoted\" back\\slash \x41\x42 end\n")
print(@"verbatim \n ""q"" " + "\n")
print(@"multi
line" + "\n")
print(s.len() + " " + s[0] + " " + s[2] + " " + "".len() + "\n")
print("Hello World".toupper() + " " + "Hello World".tolower() + "\n")
print("hello".slice(1) + " " + "hello".slice(1, 3) + " " + "hello".slice(-3) + " " + "hello".slice(0, -1) + "\n")
print("hello".find("l") + " " + "hello".find("l", 3) + " " + "hello".find("z") + " " + "hello".find("") + "\n")
print("42".tointeger() + " " + "42abc".tointeger() + " " + "1.5".tofloat() + " " + "1.5".tointeger() + " " + "7".tofloat() + " " + " 12".tointeger() + "\n")
print(typeof "12".tointeger() + " " + typeof "12".tofloat() + " " + "x".tostring() + "\n")
print(("a" < "b") + " " + ("abc" == "abc") + " " + ("abc" <=> "abd") + " " + ("b" > "abc") + "\n")
local built = ""
for (local i = 0; i < 5; i++) built += i
print(built + " " + (built == "01234") + "\n")
print(("a" in {a = 1}) + " " + ("x" + "y" == "xy") + "\n")
try { "abc".slice(2, 1) } catch (e) { print(e + "\n") }
try { "abc".slice(0, 10) } catch (e) { print(e + "\n") }
print('a' + 'b' + " " + 'a'.tochar() + "\n")
foreach (c in "hi") print(c.tochar())
print("\n")
