// Shared by the game system's scene scripts: button sheets and the wait for
// a click.

// A plain button from column `column` of a sheet of `columns` columns and
// four rows of looks (normal, mouse over, held, disabled), at (x, y).
function LoadMenuButton(id, sheet, columns, column, x, y)
{
	LoadButtonSprite(id, 0, sheet, false, columns, 4,
		column, 0, column, 1, column, 2, column, 2, column, 3);
	SetButtonSpritePos(id, x, y);
}

// The menus' sounds, as the system menus play them: the cursor sound when
// the mouse comes over a button, the decide sound on a click (sound
// effects, so the configured effect volume applies).
CURSOR_SOUND <- 0;
DECIDE_SOUND <- 1;

function LoadMenuSounds()
{
	LoadSound(CURSOR_SOUND, "sys\\004.ogg", 1);
	LoadSound(DECIDE_SOUND, "sys\\001.ogg", 1);
}

// Waits a frame at a time until one of the buttons (an array of ids) is
// clicked while no transition runs; answers its id. A click holds a plain
// button down: it is let up again, so it looks as before when the scene
// shows again.
function WaitForClick(ids)
{
	while (true) {
		Suspend();
		if (IsTransition()) continue;
		foreach (id in ids) {
			if (IsIntersectMouseButtonSpriteFirst(id)) PlaySound(CURSOR_SOUND, 1, 0.0);
			if (IsPushDownButtonSprite(id)) {
				PushUpButtonSprite(id);
				PlaySound(DECIDE_SOUND, 1, 0.0);
				return id;
			}
		}
	}
}
