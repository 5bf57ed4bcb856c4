// The motion text: one record per recognised line, each tweening its
// property from the running value left by the lines above to its target.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/text_reader.h"
#include "stage/script_object.h"

namespace {

struct Keyword {
  const char* word;
  int32_t type;
  bool relative;
};

const Keyword kKeywords[] = {
    {"pos_x", MotionPosX, false},
    {"pos_y", MotionPosY, false},
    {"bright", MotionBright, false},
    {"blur", MotionBlur, false},
    {"rotate", MotionRotate, false},
    {"scale", MotionScale, false},
    {"scale_x", MotionScaleX, false},
    {"scale_y", MotionScaleY, false},
    {"relative_pos_x", MotionPosX, true},
    {"relative_pos_y", MotionPosY, true},
    {"relative_bright", MotionBright, true},
    {"relative_blur", MotionBlur, true},
    {"relative_rotate", MotionRotate, true},
    {"relative_scale", MotionScale, true},
    {"relative_scale_x", MotionScaleX, true},
    {"relative_scale_y", MotionScaleY, true},
};

// "%d" from the start of the field; empty or not a number reads 0.
int32_t ReadInt(const std::string& field) {
  int v = 0;
  if (std::sscanf(field.c_str(), "%d", &v) != 1) return 0;
  return v;
}

float ReadFloat(const std::string& field) {
  float v = 0;
  if (std::sscanf(field.c_str(), "%f", &v) != 1) return 0;
  return v;
}

// An int, or "center": half the extent, rounded toward zero.
int32_t ReadCentre(const std::string& field, int32_t extent) {
  if (field == "center") return extent / 2;
  return ReadInt(field);
}

// A scale in motion units (x 65535, toward zero). A scale past the int range
// saturates and NaN reads 0: a text may say "scale 1e10" or "scale nan".
int32_t ScaleToMotion(float scale) {
  const float v = scale * 65535.0f;
  if (v != v) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

void CScriptObject::SetMotion(const std::string& text, MotionResult* out) {
  ClearMotions();

  MotionResult run;
  run.position = GetPos();
  run.bright = GetBright();
  run.blur = GetBlur();
  GetScale(&run.sx, &run.sy, &run.scaleCentre);
  GetRotate(&run.angle, &run.rotateCentre);
  const SIZE size = GetSize();

  CTextReader reader;
  reader.LoadFromMemory(text.data(), uint32_t(text.size()));
  std::string f[8];
  while (reader.ReadFields(8, f)) {
    const Keyword* k = nullptr;
    for (const Keyword& w : kKeywords)
      if (f[0] == w.word) k = &w;
    if (!k) continue;

    auto record = std::make_unique<MotionRecord>();
    record->type = k->type;
    int sField = 2;  // where S lies: after V and the centres the type has
    switch (k->type) {
      case MotionRotate:
      case MotionScale:
        record->centreX = ReadCentre(f[2], size.cx);
        record->centreY = ReadCentre(f[3], size.cy);
        sField = 4;
        break;
      case MotionScaleX:
        record->centreX = ReadCentre(f[2], size.cx);
        sField = 3;
        break;
      case MotionScaleY:
        record->centreY = ReadCentre(f[2], size.cy);
        sField = 3;
        break;
      default:
        break;
    }
    record->start = ReadInt(f[sField]);
    const int32_t d = ReadInt(f[sField + 1]);
    // "bezier" has no curve of its own and takes the linear tween.
    if (f[sField + 2] == "quadratic")
      record->tween = std::make_unique<CQuadraticInterpolator>();
    else
      record->tween = std::make_unique<CLinearInterpolator>();

    switch (k->type) {
      case MotionPosX:
      case MotionPosY:
      case MotionBright:
      case MotionBlur:
      case MotionRotate: {
        int32_t* value = k->type == MotionPosX   ? &run.position.x
                         : k->type == MotionPosY ? &run.position.y
                         : k->type == MotionBright ? &run.bright
                         : k->type == MotionBlur   ? &run.blur
                                                   : &run.angle;
        const int32_t v = ReadInt(f[1]);
        const int32_t to = k->relative ? int32_t(uint32_t(*value) + uint32_t(v)) : v;
        record->tween->Set(*value, to, d);
        *value = to;
        if (k->type == MotionRotate) run.rotateCentre = POINT{record->centreX, record->centreY};
        break;
      }
      default: {
        float* value = k->type == MotionScaleY ? &run.sy : &run.sx;
        const float v = ReadFloat(f[1]);
        const int32_t to = ScaleToMotion(k->relative ? *value + v : v);
        record->tween->Set(ScaleToMotion(*value), to, d);
        const float target = float(to) * kMotionScaleUnit;
        if (k->type == MotionScale) {
          run.sx = run.sy = target;
          run.scaleCentre = POINT{record->centreX, record->centreY};
        } else if (k->type == MotionScaleX) {
          run.sx = target;
          run.scaleCentre.x = record->centreX;
        } else {
          run.sy = target;
          run.scaleCentre.y = record->centreY;
        }
        break;
      }
    }
    m_Motions.push_back(std::move(record));
  }
  if (out) *out = run;
}
