// The game's input actions: their ids, the names under which scene scripts
// see them, and the default bindings the main object makes at start-up.
#pragma once

class CInputActionMap;
class IKeyboard;
class IMouse;

enum GameAction {
  kActionOk = 0,
  kActionNo = 1,
  kActionPageUp = 2,
  kActionPageDown = 3,
  kActionSkip = 4,
};

struct GameActionName {
  const char* name;
  int action;
};

// "GK_OK" 0, "GK_NO" 1, "GK_SKIP" 4, "GK_PAGEUP" 2, "GK_PAGEDOWN" 3, in that
// order (the order scripts enumerate them in).
extern const GameActionName kGameActionNames[5];

// Binds, in this order: OK to the left button and Space; NO to the right
// button, Enter and Esc; SKIP to Ctrl; PAGEUP to Page Up; PAGEDOWN to Page
// Down.
void BindGameActions(CInputActionMap& map, IKeyboard* keyboard, IMouse* mouse);
