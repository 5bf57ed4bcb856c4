seterrorhandler(function(e) { print("handler got: " + e + "\n") })
try { throw "caught one" } catch (e) { print("catch: " + e + "\n") }
local x = compilestring("return 6 * 7")
print(x() + "\n")
try { compilestring("local = ") } catch (e) { print("compile: " + e + "\n") }
assert(1 == 1)
try { assert(false) } catch (e) { print(e + "\n") }
print(type(1) + " " + type("s") + " " + type(null) + "\n")
throw "uncaught"
