local env = { who = "env" }
function whoami() { return this.who }
local bound = whoami.bindenv(env)
who <- "root"
print(whoami() + " " + bound() + " " + bound.call({ who = "other" }) + "\n")
function where() {
  local x = 5
  local mine = getstackinfos(1)
  local caller = getstackinfos(2)
  return mine.func + " (x = " + mine.locals.x + ") called from " + caller.func + " line " + caller.line
}
print(where() + "\n")
print(getstackinfos(50) + "\n")
