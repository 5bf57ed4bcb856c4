function counter(n) {
  for (local i = 0; i < n; i++) yield i
  return "done"
}
local g = counter(3)
print(g.getstatus() + "\n")
print(resume g + " " + resume g + " " + resume g + " " + resume g + " " + g.getstatus() + "\n")
try { resume g } catch (e) { print(e + "\n") }
foreach (i, v in counter(4)) print(i + ":" + v + " ")
print("\n")
function fibgen() { local a = 0, b = 1; while (true) { yield a; local t = a + b; a = b; b = t } }
local f = fibgen(), s = ""
for (local i = 0; i < 10; i++) s += resume f + " "
print(s + "\n")
function guarded() {
  try { yield 1; throw "inside" } catch (e) { yield "caught " + e }
  yield 3
}
foreach (v in guarded()) print(v + " ")
print("\n")
function failing() { yield 1; local x = null; x.y }
local fg = failing()
print(resume fg + "\n")
try { resume fg } catch (e) { print(e + " " + fg.getstatus() + "\n") }
function varargs(...) { for (local i = 0; i < vargc; i++) yield vargv[i] }
foreach (v in varargs("a", "b")) print(v)
print("\n")
