// Resets the renderer makes by itself (a present or begin on a lost device)
// restore the scenes as the loop's own reset does.
#include <gtest/gtest.h>

#include <algorithm>

#include "d3d/d3d_device.h"
#include "game_fixture.h"
#include "platform/win32/window.h"

namespace {

using game_test::Script;
using Lines = std::vector<std::string>;

// Lost at the second update; at the fourth the focus comes back and the
// window is invalidated, so the pending WM_PAINT's PresentRect resets the
// device during the message pump, before the loop looks at it.
CHILD_ROLE(reset_by_paint) {
  Script().onUpdate = [](CGameMain* game, int n) {
    IDirect3DDevice8* device = game->m_Renderer.GetDevice()->GetD3DDevice8();
    if (n == 2) d3d8::ProvokeDeviceLoss(device);
    if (n == 4) {
      d3d8::RegainDeviceFocus(device);
      InvalidateRect(game->GetHWnd(), nullptr, FALSE);
    }
    if (n == 6) game->Quit();
  };
  return game_test::RunLoopAndReport();
}

TEST(RendererReset, AResetDuringThePaintRestoresTheScenesBeforeTheNextUpdate) {
  ChildProcess child("reset_by_paint", {});
  ASSERT_TRUE(child.Started());
  Lines all = game_test::ReadAll(child);
  EXPECT_EQ(child.Wait(), 0);
  auto reset = std::find(all.begin(), all.end(), "Reset");
  ASSERT_NE(reset, all.end()) << ::testing::PrintToString(all);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Reset"), 1);
  // The paint's reset (the device clears the new back buffer), then the
  // scenes' restore before the fifth update.
  EXPECT_EQ(Lines(reset, std::min(reset + 4, all.end())), (Lines{"Reset", "Clear", "restore", "update"}))
      << ::testing::PrintToString(all);
  EXPECT_EQ(std::count(all.begin(), all.end(), "restore"), 1);
}

}  // namespace
