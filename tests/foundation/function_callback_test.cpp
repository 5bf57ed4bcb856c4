#include "foundation/function_callback.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

int g_freeCalls = 0;
void FreeTarget() { ++g_freeCalls; }

struct Target {
  int calls = 0;
  Target* seen = nullptr;
  void Method() {
    ++calls;
    seen = this;
  }
  bool Answer() {
    ++calls;
    return true;
  }
};

struct Other {
  int pad[3] = {};
  virtual ~Other() = default;
};
struct Full : Other, Target {};

TEST(FunctionCallback, BindingAFreeFunctionLogsAndChangesNothing) {
  LogCapture log;
  function_callback* cb = make_callback(&FreeTarget);
  Target t;
  cb->inner_bind(&t);
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Lines()[0], "function_callback::inner_bind() グローバルな関数に対してbindは行えない");
  g_freeCalls = 0;
  (*cb)();
  EXPECT_EQ(g_freeCalls, 1);
  delete cb;
}

TEST(FunctionCallback, MemberFormsCallTheBoundObject) {
  Target a, b;
  function_callback* cb = make_callback(&a, &Target::Method);
  (*cb)();
  EXPECT_EQ(a.seen, &a);
  cb->inner_bind(&b);
  (*cb)();
  EXPECT_EQ(b.seen, &b);
  EXPECT_EQ(a.calls, 1);
  delete cb;

  function_callback* answer = make_callback(&a, &Target::Answer);  // result dropped
  (*answer)();
  EXPECT_EQ(a.calls, 2);
  delete answer;

  adjusted_member_function_callback<Target> exact(&a, &Target::Method, 0);
  exact();
  EXPECT_EQ(a.seen, &a);

  // Bound through the full object, adjusted to its Target part.
  Full full;
  Target* part = &full;
  ptrdiff_t adjustment = reinterpret_cast<char*>(part) - reinterpret_cast<char*>(&full);
  ASSERT_NE(adjustment, 0);
  adjusted_member_function_callback<Target> adjusted(nullptr, &Target::Method, adjustment);
  adjusted.inner_bind(&full);
  adjusted();
  EXPECT_EQ(full.seen, part);
  EXPECT_EQ(full.calls, 1);
}

struct DeathCount : function_callback {
  explicit DeathCount(int* deaths) : deaths(deaths) {}
  ~DeathCount() override { ++*deaths; }
  void operator()() override { ++calls; }
  int* deaths;
  int calls = 0;
};

TEST(CallbackBox, LastReleaseDeletesTheCallback) {
  int deaths = 0;
  auto* box = new CCallbackBox(new DeathCount(&deaths));
  box->AddRef();
  EXPECT_TRUE(box->Invoke());
  box->Release();
  EXPECT_EQ(deaths, 0);
  box->Reset(new DeathCount(&deaths));
  EXPECT_EQ(deaths, 1);
  box->Release();
  EXPECT_EQ(deaths, 2);

  CCallbackBox empty;
  EXPECT_FALSE(empty.Invoke());

  {
    CCallbackPtr p(new DeathCount(&deaths));
    CCallbackPtr copy = p;
    EXPECT_EQ(copy.Get(), p.Get());
    EXPECT_TRUE(copy.Invoke());
    p = CCallbackPtr();
    EXPECT_EQ(deaths, 2);
  }
  EXPECT_EQ(deaths, 3);
}

}  // namespace
