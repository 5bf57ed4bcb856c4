// A further script scene, called from the menu with CallFastScene: its own
// picture and a button that returns to the menu below it.
#include "menu_lib.txt"

function scene()
{
	LoadMenuSounds();
	LoadSprite(0, "sys\\gs_sub_back.bmp", false);
	LoadSprite(1, "sys\\gs_sub_title.bmp", false);
	SetSpritePos(1, 160, 60);
	LoadMenuButton(10, "sys\\gs_btn_c.bmp", 1, 0, 280, 420);
	// Counts the visits (kept with the settings and flags).
	SetGlobalData(900, GetGlobalData(900) + 1);
	WaitForClick([10]);
	ReturnScene("Trans_Fade", 20);
	while (true) Suspend();
}
