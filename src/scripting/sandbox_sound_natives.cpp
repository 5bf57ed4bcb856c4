// The sound natives: volumes in 0..100 and pans in -100..100 from the script,
// times 10 for the sound object, scaled by the group's master volume.
#include <cstdint>

#include "scripting/script_sandbox.h"

namespace {

// Script values times 10, wrapping in 32 bits as the sound's int would.
int Times10(int value) { return int32_t(uint32_t(value) * 10u); }

// A negative time wraps instead of being rejected: -1 becomes 4294967295 milliseconds.
uint32_t Milliseconds(int ms) { return uint32_t(ms); }

}  // namespace

// The new sound is built and opened on its own and enters the map only at the end, so a failed
// Open destroys just the new object.
int CScriptSandbox::NativeLoadSound(CSquirrelVM& vm) {
  const int id = vm.GetInt(0);
  const std::string file = vm.GetString(1);
  auto sound = std::make_unique<CSandboxSound>(CreateSoundObject());
  // The type goes in before GetScaledVolume is asked, so the first volume is worked out on an
  // object that already has its group.
  sound->SetType(vm.GetInt(2));
  sound->GetSound().SetVolume(sound->GetScaledVolume());
  if (!sound->GetSound().Open(file.c_str())) {
    // The sound already loaded under this id stays.
    vm.ReturnBool(false);
    return 1;
  }
  // SoundKey turns the script's id into the map key; NativeReleaseSound must use the same mapping
  // to find the entry again.
  Place(m_SoundMap, SoundKey(id), std::move(sound));
  vm.ReturnBool(true);
  return 1;
}

int CScriptSandbox::NativeReleaseSound(CSquirrelVM& vm) {
  ReleaseKey(SoundKey(vm.GetInt(0)));
  return 0;
}

int CScriptSandbox::NativePlaySound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  // Without a sound the && stops before Play, so the script gets false and arguments 1 and 2 are
  // not read. The other bool natives here work the same way.
  vm.ReturnBool(s && s->GetSound().Play(vm.GetInt(1), double(vm.GetFloat(2))));
  return 1;
}

int CScriptSandbox::NativeStopSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().Stop());
  return 1;
}

int CScriptSandbox::NativePauseSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().Pause());
  return 1;
}

int CScriptSandbox::NativeReplaySound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().Replay());
  return 1;
}

int CScriptSandbox::NativeFadeInSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().FadeIn(vm.GetInt(1), Milliseconds(vm.GetInt(2)), double(vm.GetFloat(3))));
  return 1;
}

int CScriptSandbox::NativeFadeOutSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().FadeOut(Milliseconds(vm.GetInt(1))));
  return 1;
}

int CScriptSandbox::NativeFadeVolumeSound(CSquirrelVM& vm) {
  // Volume fades go through CSandboxSound, not straight to the sound object, because volume has
  // the master scaling and pan does not. Script volume 80 is passed on as 800.
  if (CSandboxSound* s = ArgumentSound(vm)) s->FadeVolume(Times10(vm.GetInt(1)), Milliseconds(vm.GetInt(2)));
  return 0;
}

int CScriptSandbox::NativeFadePanSound(CSquirrelVM& vm) {
  // Pan is not scaled by a master, so it goes directly to the sound object: -50 is passed on as
  // -500.
  if (CSandboxSound* s = ArgumentSound(vm)) s->GetSound().FadePan(Times10(vm.GetInt(1)), Milliseconds(vm.GetInt(2)));
  return 0;
}

int CScriptSandbox::NativeSetCurrentPosSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().SetCurrentPos(double(vm.GetFloat(1))));
  return 1;
}

int CScriptSandbox::NativeGetCurrentPosSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  // The position is a double in the sound object and is narrowed to the script's float.
  vm.ReturnFloat(s ? float(s->GetSound().GetCurrentPos()) : 0.0f);
  return 1;
}

int CScriptSandbox::NativeSetVolumeSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->SetVolume(Times10(vm.GetInt(1))));
  return 1;
}

int CScriptSandbox::NativeGetVolumeSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  // Reads the sound object's own volume, while NativeSetVolumeSound writes through CSandboxSound.
  // The division drops the remainder: 755 gives 75.
  vm.ReturnInt(s ? s->GetSound().GetVolume() / 10 : 0);
  return 1;
}

int CScriptSandbox::NativeSetPanSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().SetPan(Times10(vm.GetInt(1))));
  return 1;
}

int CScriptSandbox::NativeGetPanSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  // Division truncates toward zero on both sides: -255 gives -25 and 255 gives 25.
  vm.ReturnInt(s ? s->GetSound().GetPan() / 10 : 0);
  return 1;
}

int CScriptSandbox::NativeSetFrequencySound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  // The frequency is unsigned for the sound object, so a negative script value arrives as a large
  // one.
  vm.ReturnBool(s && s->GetSound().SetFrequency(DWORD(vm.GetInt(1))));
  return 1;
}

int CScriptSandbox::NativeGetFrequencySound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnInt(s ? int(s->GetSound().GetFrequency()) : 0);
  return 1;
}

int CScriptSandbox::NativeIsPlaySound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().IsPlay());
  return 1;
}

int CScriptSandbox::NativeIsPauseSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().IsPause());
  return 1;
}

int CScriptSandbox::NativeIsLoopSound(CSquirrelVM& vm) {
  CSandboxSound* s = ArgumentSound(vm);
  vm.ReturnBool(s && s->GetSound().IsLoop());
  return 1;
}
