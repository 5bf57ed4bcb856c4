#include "platform/win32/listbox.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/code_page.h"
#include "platform/win32/user_state.h"

namespace win32 {

using namespace win32::user;

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string echo;
  LRESULT result = 0;
  {
    std::lock_guard<std::recursive_mutex> l(Lock());
    auto w = Find(hwnd);
    ListBoxData* lb = w ? w->listBox.get() : nullptr;
    if (!lb) return DefWindowProcA(hwnd, msg, wParam, lParam);
    int count = (int)lb->lines.size();
    switch (msg) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        std::string text = lParam ? (const char*)lParam : "";
        int at = count;
        if (msg == LB_INSERTSTRING && (int)wParam >= 0 && (int)wParam < count) at = (int)wParam;
        lb->lines.insert(lb->lines.begin() + at, text);
        if (lb->selection >= at) ++lb->selection;
        echo = text;
        result = at;
        break;
      }
      case LB_DELETESTRING:
        if ((int)wParam < 0 || (int)wParam >= count) return LB_ERR;
        lb->lines.erase(lb->lines.begin() + (int)wParam);
        if (lb->selection == (int)wParam) lb->selection = -1;
        else if (lb->selection > (int)wParam) --lb->selection;
        return count - 1;
      case LB_RESETCONTENT:
        lb->lines.clear();
        lb->selection = -1;
        return 0;
      case LB_GETCOUNT:
        return count;
      case LB_SETCURSEL:
        if ((int)wParam < 0 || (int)wParam >= count) {
          lb->selection = -1;
          return (int)wParam == -1 ? 0 : LB_ERR;
        }
        lb->selection = (int)wParam;
        return lb->selection;
      case LB_GETCURSEL:
        return lb->selection;
      case LB_GETTEXTLEN:
        if ((int)wParam < 0 || (int)wParam >= count) return LB_ERR;
        return (LRESULT)lb->lines[wParam].size();
      case LB_GETTEXT:
        if ((int)wParam < 0 || (int)wParam >= count || !lParam) return LB_ERR;
        memcpy((char*)lParam, lb->lines[wParam].c_str(), lb->lines[wParam].size() + 1);
        return (LRESULT)lb->lines[wParam].size();
      default:
        break;
    }
  }
  if (msg == LB_ADDSTRING || msg == LB_INSERTSTRING) {
    // What the list shows is also on stderr.
    std::string utf8 = win32::Cp932ToUtf8(echo);
    fprintf(stderr, "%s\n", utf8.c_str());
    return result;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace win32
