#include "app/input_action_map.h"

#include "app/keyboard.h"
#include "app/mouse.h"

bool CInputActionMap::Add(int action, const Binding& b) {
  if (action < 0 || action >= kActionCount || (!b.keyboard && !b.mouse)) return false;
  for (const Binding& o : m_Bindings[action])
    if (o.keyboard == b.keyboard && o.mouse == b.mouse && o.key == b.key) return true;
  m_Bindings[action].push_back(b);
  return true;
}

bool CInputActionMap::Bind(int action, IKeyboard* keyboard, int key) {
  return Add(action, Binding{keyboard, nullptr, key});
}

bool CInputActionMap::Bind(int action, IMouse* mouse, int button) {
  return Add(action, Binding{nullptr, mouse, button});
}

template <class F>
bool CInputActionMap::Any(int action, F f) {
  if (action < 0 || action >= kActionCount) return false;
  for (const Binding& b : m_Bindings[action])
    if (f(b)) return true;
  return false;
}

bool CInputActionMap::IsDown(int action) {
  return Any(action, [](const Binding& b) { return b.keyboard ? b.keyboard->IsDown(b.key) : b.mouse->IsDown(b.key); });
}

bool CInputActionMap::IsPushed(int action) {
  return Any(action, [](const Binding& b) { return b.keyboard ? b.keyboard->IsPushed(b.key) : b.mouse->IsPushed(b.key); });
}

bool CInputActionMap::IsReleased(int action) {
  return Any(action,
             [](const Binding& b) { return b.keyboard ? b.keyboard->IsReleased(b.key) : b.mouse->IsReleased(b.key); });
}
