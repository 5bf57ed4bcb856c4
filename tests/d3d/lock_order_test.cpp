// The window lists and the reset registry are never held in both orders: a
// device's destruction tells its resources without holding the Direct3D
// list, so another thread's look-up goes on meanwhile.
#include <future>

#include "d3d_fixture.h"

namespace {

// At the device's destruction (under the registry's lock) asks another
// thread to look the window up, and notes whether that finished in time.
class LookUpAtDestroy : public IDeviceResource {
 public:
  explicit LookUpAtDestroy(HWND window) : m_hWnd(window) {}
  void OnDeviceLost() override {}
  void OnDeviceReset() override {}
  void OnDeviceDestroy() override {
    // Kept past the notice: a look-up still waiting ends once the lock it
    // waits for is given back.
    m_LookUp = std::async(std::launch::async, [this] { return CDirect3D8Manager::Find(m_hWnd) != nullptr; });
    m_Answered = m_LookUp.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    ++m_Destroys;
  }
  HWND m_hWnd;
  std::future<bool> m_LookUp;
  bool m_Answered = false;
  int m_Destroys = 0;
};

using WindowListLockTest = D3DWindowTest;

TEST_F(WindowListLockTest, ALookUpFromAnotherThreadIsNotBlockedByADestructionsNotices) {
  ASSERT_NE(MakeDevice(), nullptr);
  LookUpAtDestroy resource(Hwnd());
  RegisterDeviceResource(&resource);
  CDirect3D8Manager::Destroy(Hwnd());
  UnregisterDeviceResource(&resource);
  EXPECT_EQ(resource.m_Destroys, 1);
  EXPECT_TRUE(resource.m_Answered);
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), nullptr);
}

}  // namespace
