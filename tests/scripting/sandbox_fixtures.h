// A script sandbox whose sounds record their calls instead of playing, and a
// way to evaluate one script expression in its machine.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scripting/script_sandbox.h"

typedef std::vector<std::string> Journal;

// Every call a script can make reach the sound, written as "#n call args"
// (n: the order in which the sandbox made the sound). Files named
// "missing..." or empty fail to open.
class CRecordingSound : public CSoundObject {
 public:
  CRecordingSound(int n, Journal& journal) : m_Tag("#" + std::to_string(n) + " "), m_Journal(journal) {}
  ~CRecordingSound() override { Note("~"); }

  using CSoundObject::Play;
  bool Open(const char* path) override {
    const std::string file = path;
    Note("open " + file);
    m_Open = !file.empty() && file.rfind("missing", 0) != 0;
    return m_Open;
  }
  void Close() override {
    Note("close");
    m_Open = false;
  }
  bool Play(int count, double start) override {
    Note("play " + std::to_string(count) + " " + Number(start));
    m_Playing = m_Open;
    return m_Open;
  }
  bool Stop() override {
    Note("stop");
    m_Playing = false;
    return m_Open;
  }
  bool Pause() override {
    Note("pause");
    return m_Open;
  }
  bool Replay() override {
    Note("replay");
    return m_Open;
  }
  bool FadeIn(int count, uint32_t ms, double start) override {
    Note("fade in " + std::to_string(count) + " " + std::to_string(ms) + " " + Number(start));
    return m_Open;
  }
  bool FadeOut(uint32_t ms) override {
    Note("fade out " + std::to_string(ms));
    return m_Open;
  }
  void FadeVolume(int volume, uint32_t ms) override {
    Note("fade volume " + std::to_string(volume) + " " + std::to_string(ms));
    m_Volume = volume;
  }
  void FadePan(int pan, uint32_t ms) override {
    Note("fade pan " + std::to_string(pan) + " " + std::to_string(ms));
    m_Pan = pan;
  }
  bool SetVolume(int volume) override {
    Note("volume " + std::to_string(volume));
    m_Volume = volume;
    return m_Open;
  }
  int GetVolume() override { return m_Volume; }
  bool SetPan(int pan) override {
    Note("pan " + std::to_string(pan));
    m_Pan = pan;
    return m_Open;
  }
  int GetPan() override { return m_Pan; }
  bool SetCurrentPos(double seconds) override {
    Note("pos " + Number(seconds));
    m_Pos = seconds;
    return m_Open;
  }
  double GetCurrentPos() override { return m_Pos; }
  bool SetFrequency(DWORD hz) override {
    Note("frequency " + std::to_string(hz));
    m_Frequency = hz;
    return m_Open;
  }
  DWORD GetFrequency() override { return m_Frequency; }
  bool IsPlay() override { return m_Playing; }
  bool IsPause() override { return false; }
  bool IsLoop() override { return m_Open; }

 private:
  static std::string Number(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
  }
  void Note(const std::string& text) { m_Journal.push_back(m_Tag + text); }

  std::string m_Tag;
  Journal& m_Journal;
  bool m_Open = false;
  bool m_Playing = false;
  int m_Volume = 0;
  int m_Pan = 0;
  double m_Pos = 0.0;
  DWORD m_Frequency = 0;
};

// The journal is a base made before the sandbox, so it outlives the sounds
// that the sandbox's destructor closes.
struct SoundJournal {
  Journal sounds;
};

class CRecordingSandbox : public SoundJournal, public CScriptSandbox {
 public:
  // The sounds record into sounds, or into an outside journal (which then
  // also sees what the sandbox's destruction does to them).
  explicit CRecordingSandbox(Journal* outside = nullptr) : m_pJournal(outside ? outside : &sounds) {}

 protected:
  std::unique_ptr<CSoundObject> CreateSoundObject() override {
    return std::make_unique<CRecordingSound>(++m_Made, *m_pJournal);
  }

 private:
  Journal* m_pJournal;
  int m_Made = 0;
};

// The value of a script expression as "type:value" ("bool:true", "int:5",
// "float:0.5", "string:text", "null"), or "error" when it raised one.
inline std::string Eval(CScriptSandbox& sandbox, const std::string& expression) {
  HSQUIRRELVM v = sandbox.GetVM().GetHandle();
  const SQInteger top = sq_gettop(v);
  const std::string code = "return (" + expression + ");";
  if (SQ_FAILED(sq_compilebuffer(v, code.c_str(), SQInteger(code.size()), "eval", SQFalse))) return "compile error";
  sq_pushroottable(v);
  std::string result = "error";
  if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse))) {
    char buffer[64];
    switch (sq_gettype(v, -1)) {
      case OT_NULL:
        result = "null";
        break;
      case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, -1, &b);
        result = b ? "bool:true" : "bool:false";
        break;
      }
      case OT_INTEGER: {
        SQInteger n = 0;
        sq_getinteger(v, -1, &n);
        result = "int:" + std::to_string(n);
        break;
      }
      case OT_FLOAT: {
        SQFloat x = 0;
        sq_getfloat(v, -1, &x);
        std::snprintf(buffer, sizeof buffer, "float:%g", double(x));
        result = buffer;
        break;
      }
      case OT_STRING: {
        const SQChar* s = nullptr;
        sq_getstring(v, -1, &s);
        result = std::string("string:") + (s ? s : "");
        break;
      }
      default:
        result = "other";
    }
  }
  sq_settop(v, top);
  return result;
}
