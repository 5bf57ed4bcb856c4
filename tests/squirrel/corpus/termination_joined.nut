frame <- 0
function Suspend() { frame++ }
function LoadSprite(id, file, keyed) { print("load " + id + " " + file + " " + keyed + "\n"); return true }
function SetSpritePos(id, x, y) { print("pos " + id + " " + x + "," + y + "\n") }
function IsPushGameKey(name, mode) { return frame == 2 }
function GetCounterValue(id, step) { return step * 10 }
function JumpScene(name, trans, frames) { print("jump " + name + " " + trans + " " + frames + "\n") }
function scene()		{
	local ok = LoadSprite(0, "bg\\title.bmp", false);   	local step = 0;
	if (!ok)    		return;
	while (true)	{
		SetSpritePos(0, GetCounterValue(1, step), 0);   		step++;
		if (IsPushGameKey("GK_OK", 1))   		{
			JumpScene("Config", "Trans_Fade", 20);   			break;
		}   		else if (step > 5) {
			break;
		}
		Suspend();   	}
	switch (step) {   	case 3: print("three\n"); break;   	default: print("other\n");
	}
	local items = [ 1,   2,   3 ];   	local t = { a = 1,   b = 2 };
	print(items.len() + t.a + t.b + "\n");
	print(GetCounterValue(1 2) + "\n");
	return   step;
}
print("steps " + scene() + " frames " + frame + "\n")
