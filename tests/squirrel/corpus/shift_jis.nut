local s = "あい表\x"
print(s + "\n")
print(s.len() + " " + s[0] + " " + s[1] + "\n")
local t = {}
t["日本"] <- "語"
print(t["日本"] + " " + "日本".len() + "\n")
print("あ".toupper() == "あ")
print("\n")
