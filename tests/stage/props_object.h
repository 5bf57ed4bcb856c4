// A display object that only keeps its properties, for the motion tests: a
// plain struct of every value a motion writes, a fixed size for "center",
// and a journal of the motion times at which each setter ran.
#pragma once

#include <string>
#include <vector>

#include "stage/script_object.h"

// Keeps one flat record of the values written to a display object, so that a whole state can be
// compared or printed at once. Each setter adds its journal entry before it stores its values, and
// the getters read back from the same record. The defaulted comparison is exact, floats included.
struct Props {
  int x = 0, y = 0;
  float sx = 1.0f, sy = 1.0f;
  int scx = 0, scy = 0;
  int angle = 0, rcx = 0, rcy = 0;
  int bright = 255, blur = 0;
  bool operator==(const Props&) const = default;
};

inline std::string Describe(const Props& p) {
  return "x " + std::to_string(p.x) + " y " + std::to_string(p.y) + " sx " + std::to_string(p.sx) + " sy " +
         std::to_string(p.sy) + " sc (" + std::to_string(p.scx) + ", " + std::to_string(p.scy) + ") angle " +
         std::to_string(p.angle) + " rc (" + std::to_string(p.rcx) + ", " + std::to_string(p.rcy) + ") bright " +
         std::to_string(p.bright) + " blur " + std::to_string(p.blur);
}

class PropsObject : public CScriptObject {
 public:
  void Update() override { StepMotion(); }
  void Draw() override {}
  int GetKind() override { return 99; }
  bool DrawSmall() override { return true; }
  void SetPos(int x, int y) override {
    Note("pos");
    p.x = x;
    p.y = y;
  }
  void SetScale(float sx, float sy, int cx, int cy) override {
    Note("scale");
    p.sx = sx;
    p.sy = sy;
    p.scx = cx;
    p.scy = cy;
  }
  void SetRotate(int a, int cx, int cy) override {
    Note("rotate");
    p.angle = a;
    p.rcx = cx;
    p.rcy = cy;
  }
  void SetBright(int v) override {
    Note("bright");
    // Values outside 0..255 are clamped before they are kept, so 300 reads back as 255 and -20 as
    // 0. The journal notes the call either way.
    p.bright = v < 0 ? 0 : v > 255 ? 255 : v;
  }
  void SetBlur(int v) override {
    Note("blur");
    p.blur = v < 0 ? 0 : v > 255 ? 255 : v;
  }
  POINT GetPos() override { return POINT{p.x, p.y}; }
  void GetScale(float* sx, float* sy, POINT* c) override {
    *sx = p.sx;
    *sy = p.sy;
    *c = POINT{p.scx, p.scy};
  }
  void GetRotate(int* a, POINT* c) override {
    *a = p.angle;
    *c = POINT{p.rcx, p.rcy};
  }
  int GetBright() override { return p.bright; }
  int GetBlur() override { return p.blur; }
  SIZE GetSize() override { return size; }

  // At motion time 40, SetPos adds "pos@40". Calls that change nothing are noted too, so the
  // journal counts writes, not changes.
  void Note(const char* what) { journal.push_back(std::string(what) + "@" + std::to_string(GetMotionTime())); }

  Props p;
  // Both sides are odd, so an integer half rounds down: 101 / 2 is 50 and 61 / 2 is 30.
  SIZE size{101, 61};
  std::vector<std::string> journal;
};
