// Game actions bound to keys and mouse buttons. Action ids are 0 to 254; ids
// and keys come from scripts too, so out-of-range ones answer false.
#pragma once

#include <vector>

class IKeyboard;
class IMouse;

class CInputActionMap {
 public:
  static const int kActionCount = 255;
  CInputActionMap() : m_Bindings(kActionCount) {}
  virtual ~CInputActionMap() = default;

  // Appends the pair unless the action already has it; false for a bad id.
  bool Bind(int action, IKeyboard* keyboard, int key);
  bool Bind(int action, IMouse* mouse, int button);
  bool IsDown(int action);
  bool IsPushed(int action);
  bool IsReleased(int action);

 private:
  struct Binding {
    IKeyboard* keyboard;
    IMouse* mouse;
    int key;
  };
  bool Add(int action, const Binding& b);
  template <class F>
  bool Any(int action, F f);

  std::vector<std::vector<Binding>> m_Bindings;
};
