#include "game/game_actions.h"

#include "app/input_action_map.h"
#include "platform/win32/input.h"

const GameActionName kGameActionNames[5] = {
    {"GK_OK", kActionOk},         {"GK_NO", kActionNo},           {"GK_SKIP", kActionSkip},
    {"GK_PAGEUP", kActionPageUp}, {"GK_PAGEDOWN", kActionPageDown},
};

namespace {
const int kLeftButton = 1;
const int kRightButton = 2;
}  // namespace

void BindGameActions(CInputActionMap& map, IKeyboard* keyboard, IMouse* mouse) {
  map.Bind(kActionOk, mouse, kLeftButton);
  map.Bind(kActionOk, keyboard, VK_SPACE);
  map.Bind(kActionNo, mouse, kRightButton);
  map.Bind(kActionNo, keyboard, VK_RETURN);
  map.Bind(kActionNo, keyboard, VK_ESCAPE);
  map.Bind(kActionSkip, keyboard, VK_CONTROL);
  map.Bind(kActionPageUp, keyboard, VK_PRIOR);
  map.Bind(kActionPageDown, keyboard, VK_NEXT);
}
