// play_sound FILE [SECONDS]: plays a WAV or Ogg Vorbis file through the
// default audio device with the engine's sound object, once (or looping for
// SECONDS), and prints how long it played. A developer's check that sound is
// audible; SDL_AUDIODRIVER picks the driver.
#include <cstdio>
#include <cstdlib>

#include "app/app_base.h"
#include "foundation/thread_registry.h"
#include "foundation/timer_thread.h"
#include "platform/win32/clock.h"
#include "sound/direct_sound.h"
#include "sound/sound_object.h"

namespace {

// The application the sound belongs to: a window handle for its device and
// the timer service of its fades.
class ToolApp : public IApp {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void Quit() override {}
  bool IsAlive() override { return true; }
  void RequestStop() override {}
  CWindowBase* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return reinterpret_cast<HWND>(this); }
  CTimerThread* GetTimerThread() override { return &m_Timers; }

 private:
  CTimerThread m_Timers;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: play_sound FILE [SECONDS]\n");
    return 2;
  }
  double loopSeconds = argc > 2 ? std::atof(argv[2]) : 0.0;
  static const ThreadAppAccess kAccess = {
      [](IApp* app) { return app->GetHWnd(); },
      [](IApp*, IWindowMessageListener*) {},
      [](IApp*, IWindowMessageListener*) {},
  };
  SetThreadAppAccess(&kAccess);
  ToolApp app;
  GetThreadRegistry()->RegisterThreadApp(&app, nullptr);
  int result = 0;
  if (!CDirectSoundManager::GetInstance()->Initialize(app.GetHWnd(), nullptr)) {
    std::fprintf(stderr, "play_sound: no sound device\n");
    result = 1;
  } else {
    {
      CSoundObject sound;
      if (!sound.Open(argv[1])) {
        std::fprintf(stderr, "play_sound: cannot open %s\n", argv[1]);
        result = 1;
      } else {
        std::printf("%s: %.3f s\n", argv[1], sound.GetLength());
        DWORD start = timeGetTime();
        sound.Play(loopSeconds > 0.0 ? 0 : 1, 0.0);
        while (sound.IsPlay()) {
          Sleep(20);
          if (loopSeconds > 0.0 && timeGetTime() - start >= DWORD(loopSeconds * 1000)) {
            sound.FadeOut(500);
            Sleep(600);
            break;
          }
        }
        std::printf("played %.3f s\n", (timeGetTime() - start) / 1000.0);
      }
    }
    CDirectSoundManager::GetInstance()->Finalize(app.GetHWnd());
  }
  GetThreadRegistry()->UnregisterThreadApp(&app);
  return result;
}
