// The picture natives: plain, divided, button and particle sprites by script
// id. The plain, divided and button families share their position, bright,
// scale, rotation and size members (templates over the family); an id
// without a live object makes a setter do nothing and a getter answer false,
// 0 or 0.0.
#include <array>

#include "files/system_data.h"
#include "foundation/logger.h"
#include "scripting/script_sandbox.h"

namespace {

// Valid button types are 0 to 5.
constexpr int kButtonTypeCount = 6;

}  // namespace

// ---- loads -------------------------------------------------------------------------

int CScriptSandbox::NativeLoadSprite(CSquirrelVM& vm) {
  // The sprite is built apart from the map. If Create fails, the unique_ptr destroys it here and
  // the map is never touched.
  auto sprite = std::make_unique<CSandboxSprite>(m_pImageCache);
  const bool loaded = sprite->Create(vm.GetString(1), vm.GetBool(2));
  // A picture that does not load leaves the id's old object as it was.
  if (loaded) Place(m_SpriteMap, vm.GetInt(0), std::move(sprite));
  vm.ReturnBool(loaded);
  return 1;
}

// Same pattern as NativeLoadSprite: the id in argument 0 is used only once the picture has loaded,
// and the script is told the outcome either way.
int CScriptSandbox::NativeLoadDivideSprite(CSquirrelVM& vm) {
  auto sprite = std::make_unique<CDivideSprite>(m_pImageCache);
  const bool loaded = sprite->Create(vm.GetString(1), vm.GetBool(2), vm.GetInt(3), vm.GetInt(4));
  if (loaded) Place(m_DivideSpriteMap, vm.GetInt(0), std::move(sprite));
  vm.ReturnBool(loaded);
  return 1;
}

// Script arguments are 0 the id, 1 the type, 2 the file, 3 the keyed flag, 4 and 5 two integers
// for Create, and 6 to 15 the ten cells.
int CScriptSandbox::NativeLoadButtonSprite(CSquirrelVM& vm) {
  const int type = vm.GetInt(1);
  if (type < 0 || type >= kButtonTypeCount) {
    // A button of no known type would hold its picture and never draw.
    LogPrintf("CScriptSandbox::LoadButtonSprite() タイプが不正です。[type:%d]", type);
    // No value is set on this path, so it returns 0 results, while a picture that fails to load
    // returns false.
    return 0;
  }
  // Ten cells are read whatever the type is; changing the count means changing the array, the loop
  // and the script's argument list together.
  int cells[10];
  for (int i = 0; i < 10; ++i) cells[i] = vm.GetInt(6 + i);
  auto sprite = std::make_unique<CButtonSprite>(m_pImageCache);
  const bool loaded = sprite->Create(type, vm.GetString(2), vm.GetBool(3), vm.GetInt(4), vm.GetInt(5), cells);
  if (loaded) Place(m_ButtonSpriteMap, vm.GetInt(0), std::move(sprite));
  vm.ReturnBool(loaded);
  return 1;
}

// Script arguments are 0 the id, 1 to 5 the picture files, 6 the angle, 7 the speed and 8 the
// count.
int CScriptSandbox::NativeLoadParticleSprite(CSquirrelVM& vm) {
  // Without system data the area is 0 by 0. The sprite can still be made, as the random offsets
  // along an edge are then 0.
  const int width = m_pSystemData ? m_pSystemData->m_WindowWidth : 0;
  const int height = m_pSystemData ? m_pSystemData->m_WindowHeight : 0;
  auto sprite = std::make_unique<CSandboxParticleSprite>(m_pImageCache, width, height);
  std::array<std::string, CSandboxParticleSprite::kImageCount> files;
  for (int k = 0; k < CSandboxParticleSprite::kImageCount; ++k) files[size_t(k)] = vm.GetString(1 + k);
  // Pictures that do not load are skipped by the particles: always placed.
  sprite->Create(files, vm.GetInt(6), vm.GetInt(7), vm.GetInt(8));
  // Placed after Create, so the whole warm-up has run before the id refers to the new sprite, and
  // an older one under this id stays in the map until then.
  Place(m_ParticleSpriteMap, vm.GetInt(0), std::move(sprite));
  vm.ReturnBool(true);
  return 1;
}

// ---- members of every transformable family -----------------------------------------

template <int F>
int CScriptSandbox::NativeIsEnable(CSquirrelVM& vm) {
  // True means only that the id has an object in this family's map; the same id may be in use in
  // another family. Scripts can use it to tell a real 0 from the 0 a getter gives for an id
  // without an object.
  vm.ReturnBool(FamilyMap<F>().Find(vm.GetInt(0)) != nullptr);
  return 1;
}

// F picks the family's map at compile time and auto* takes that map's object type, so one body
// serves classes with no common interface beyond the members called here. A family needs only the
// members of the natives instantiated for it.
template <int F>
int CScriptSandbox::NativeSetPos(CSquirrelVM& vm) {
  if (auto* s = FamilyMap<F>().Find(vm.GetInt(0))) s->SetPos(vm.GetInt(1), vm.GetInt(2));
  return 0;
}

template <int F>
int CScriptSandbox::NativeSetBright(CSquirrelVM& vm) {
  // The plain and particle sprites clamp this to 0..255 themselves, so the script's value is
  // passed on as it is: 300 is stored as 255.
  if (auto* s = FamilyMap<F>().Find(vm.GetInt(0))) s->SetBright(vm.GetInt(1));
  return 0;
}

template <int F>
int CScriptSandbox::NativeSetScale(CSquirrelVM& vm) {
  // Arguments 1 and 2 are the float factors, 3 and 4 the centre in whole pixels.
  if (auto* s = FamilyMap<F>().Find(vm.GetInt(0))) s->SetScale(vm.GetFloat(1), vm.GetFloat(2), vm.GetInt(3), vm.GetInt(4));
  return 0;
}

template <int F>
int CScriptSandbox::NativeSetRotate(CSquirrelVM& vm) {
  // Three integer angles come first, then the centre. For a plain sprite, whose angles count 1024
  // to a turn, 256 is a quarter turn.
  if (auto* s = FamilyMap<F>().Find(vm.GetInt(0)))
    s->SetRotate(vm.GetInt(1), vm.GetInt(2), vm.GetInt(3), vm.GetInt(4), vm.GetInt(5));
  return 0;
}

template <int F>
int CScriptSandbox::NativeSetLinear(CSquirrelVM& vm) {
  // Instantiated only for the plain and divided families.
  if (auto* s = FamilyMap<F>().Find(vm.GetInt(0))) s->SetLinear(vm.GetBool(1));
  return 0;
}

template <int F>
int CScriptSandbox::NativeIsLinear(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  // False stands both for filtering switched off and for an id without an object.
  vm.ReturnBool(s && s->IsLinear());
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetWidth(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  // For a plain sprite this is the picture's own width; the scale is not applied.
  vm.ReturnInt(s ? int(s->GetSize().cx) : 0);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetHeight(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  vm.ReturnInt(s ? int(s->GetSize().cy) : 0);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetPosX(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  // Gives back the position set by script, before any scale or rotation moves the drawn corners.
  vm.ReturnInt(s ? int(s->GetPos().x) : 0);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetPosY(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  vm.ReturnInt(s ? int(s->GetPos().y) : 0);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetBright(CSquirrelVM& vm) {
  auto* s = FamilyMap<F>().Find(vm.GetInt(0));
  // 0 may also be the brightness of an existing sprite that has been set fully transparent.
  vm.ReturnInt(s ? s->GetBright() : 0);
  return 1;
}

namespace {

// GetScale fills four values through pointers while a native returns one, so the getters below
// fetch all of them into this and pick one.
struct Scale {
  float x = 0.0f, y = 0.0f;
  int centreX = 0, centreY = 0;
};
struct Rotate {
  int x = 0, y = 0, z = 0;
  int centreX = 0, centreY = 0;
};

// Zeros without an object.
template <class T>
Scale ScaleOf(T* s) {
  // The member defaults are the answer for a missing object: a scale of 0.0, not the neutral 1.0.
  Scale v;
  if (s) s->GetScale(&v.x, &v.y, &v.centreX, &v.centreY);
  return v;
}
template <class T>
Rotate RotateOf(T* s) {
  // As in ScaleOf, the zeros remain when s is null, so callers may pass the result of Find
  // unchecked.
  Rotate v;
  if (s) s->GetRotate(&v.x, &v.y, &v.z, &v.centreX, &v.centreY);
  return v;
}

}  // namespace

template <int F>
int CScriptSandbox::NativeGetScaleX(CSquirrelVM& vm) {
  // Find may give null here; ScaleOf takes care of it, which is why no test is needed in any of
  // the scale getters.
  vm.ReturnFloat(ScaleOf(FamilyMap<F>().Find(vm.GetInt(0))).x);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetScaleY(CSquirrelVM& vm) {
  vm.ReturnFloat(ScaleOf(FamilyMap<F>().Find(vm.GetInt(0))).y);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetScaleCenterX(CSquirrelVM& vm) {
  vm.ReturnInt(ScaleOf(FamilyMap<F>().Find(vm.GetInt(0))).centreX);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetScaleCenterY(CSquirrelVM& vm) {
  vm.ReturnInt(ScaleOf(FamilyMap<F>().Find(vm.GetInt(0))).centreY);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetRotateX(CSquirrelVM& vm) {
  // The rotate getters follow the same path through RotateOf, each picking one field; angles come
  // back in the unit they were set in.
  vm.ReturnInt(RotateOf(FamilyMap<F>().Find(vm.GetInt(0))).x);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetRotateY(CSquirrelVM& vm) {
  vm.ReturnInt(RotateOf(FamilyMap<F>().Find(vm.GetInt(0))).y);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetRotateZ(CSquirrelVM& vm) {
  vm.ReturnInt(RotateOf(FamilyMap<F>().Find(vm.GetInt(0))).z);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetRotateCenterX(CSquirrelVM& vm) {
  vm.ReturnInt(RotateOf(FamilyMap<F>().Find(vm.GetInt(0))).centreX);
  return 1;
}

template <int F>
int CScriptSandbox::NativeGetRotateCenterY(CSquirrelVM& vm) {
  vm.ReturnInt(RotateOf(FamilyMap<F>().Find(vm.GetInt(0))).centreY);
  return 1;
}

// The instances the native table names.
#define SANDBOX_TRANSFORM_NATIVES(F)                                          \
  template int CScriptSandbox::NativeIsEnable<F>(CSquirrelVM&);               \
  template int CScriptSandbox::NativeSetPos<F>(CSquirrelVM&);                 \
  template int CScriptSandbox::NativeSetBright<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeSetScale<F>(CSquirrelVM&);               \
  template int CScriptSandbox::NativeSetRotate<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeGetWidth<F>(CSquirrelVM&);               \
  template int CScriptSandbox::NativeGetHeight<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeGetPosX<F>(CSquirrelVM&);                \
  template int CScriptSandbox::NativeGetPosY<F>(CSquirrelVM&);                \
  template int CScriptSandbox::NativeGetBright<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeGetScaleX<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeGetScaleY<F>(CSquirrelVM&);              \
  template int CScriptSandbox::NativeGetScaleCenterX<F>(CSquirrelVM&);        \
  template int CScriptSandbox::NativeGetScaleCenterY<F>(CSquirrelVM&);        \
  template int CScriptSandbox::NativeGetRotateX<F>(CSquirrelVM&);             \
  template int CScriptSandbox::NativeGetRotateY<F>(CSquirrelVM&);             \
  template int CScriptSandbox::NativeGetRotateZ<F>(CSquirrelVM&);             \
  template int CScriptSandbox::NativeGetRotateCenterX<F>(CSquirrelVM&);       \
  template int CScriptSandbox::NativeGetRotateCenterY<F>(CSquirrelVM&);

// The template bodies live in this .cpp, so other files can link only to the instances made here.
// A native added to the table for a new family needs its line here as well, or the link fails.
SANDBOX_TRANSFORM_NATIVES(CScriptSandbox::kSprite)
SANDBOX_TRANSFORM_NATIVES(CScriptSandbox::kDivideSprite)
SANDBOX_TRANSFORM_NATIVES(CScriptSandbox::kButtonSprite)
template int CScriptSandbox::NativeSetLinear<CScriptSandbox::kSprite>(CSquirrelVM&);
template int CScriptSandbox::NativeIsLinear<CScriptSandbox::kSprite>(CSquirrelVM&);
// The linear pair is kept out of the macro because the button family does not get it.
template int CScriptSandbox::NativeSetLinear<CScriptSandbox::kDivideSprite>(CSquirrelVM&);
template int CScriptSandbox::NativeIsLinear<CScriptSandbox::kDivideSprite>(CSquirrelVM&);
// Particle sprites have no position, scale or rotation members, so the full macro would not
// compile for them; they get just these two.
template int CScriptSandbox::NativeIsEnable<CScriptSandbox::kParticleSprite>(CSquirrelVM&);
template int CScriptSandbox::NativeSetBright<CScriptSandbox::kParticleSprite>(CSquirrelVM&);

// ---- divided sprites -----------------------------------------------------------------

int CScriptSandbox::NativeSetDivideSpriteNum(CSquirrelVM& vm) {
  // These natives use the divided map directly, because the cell number exists only in this
  // family.
  if (CDivideSprite* s = m_DivideSpriteMap.Find(vm.GetInt(0))) s->SetNum(vm.GetInt(1), vm.GetInt(2));
  return 0;
}

int CScriptSandbox::NativeGetDivideSpriteNumX(CSquirrelVM& vm) {
  CDivideSprite* s = m_DivideSpriteMap.Find(vm.GetInt(0));
  // The number is read as a point: x here, y in the next native.
  vm.ReturnInt(s ? int(s->GetNum().x) : 0);
  return 1;
}

int CScriptSandbox::NativeGetDivideSpriteNumY(CSquirrelVM& vm) {
  CDivideSprite* s = m_DivideSpriteMap.Find(vm.GetInt(0));
  vm.ReturnInt(s ? int(s->GetNum().y) : 0);
  return 1;
}

// ---- button sprites ------------------------------------------------------------------

int CScriptSandbox::NativeSetButtonSpriteEnableIntersect(CSquirrelVM& vm) {
  // The button natives also name their map directly; a plain or divided sprite under the same id
  // is not affected.
  if (CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0))) s->SetEnableIntersect(vm.GetBool(1));
  return 0;
}

int CScriptSandbox::NativeGetButtonSpriteEnableIntersect(CSquirrelVM& vm) {
  CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0));
  vm.ReturnBool(s && s->GetEnableIntersect());
  return 1;
}

// A command that changes the button; the query for the state is the separate
// NativeIsPushDownButtonSprite made by the macro below.
int CScriptSandbox::NativePushDownButtonSprite(CSquirrelVM& vm) {
  if (CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0))) s->PushDown();
  return 0;
}

int CScriptSandbox::NativePushUpButtonSprite(CSquirrelVM& vm) {
  if (CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0))) s->PushUp();
  return 0;
}

int CScriptSandbox::NativeDisableButtonSprite(CSquirrelVM& vm) {
  if (CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0))) s->Disable();
  return 0;
}

int CScriptSandbox::NativeIsIntersectButtonSprite(CSquirrelVM& vm) {
  CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0));
  // Tests the point the script gives in arguments 1 and 2, while the mouse versions below take no
  // point.
  vm.ReturnBool(s && s->IsIntersect(vm.GetInt(1), vm.GetInt(2)));
  return 1;
}

// Name is pasted after Native to form the method's name, and Query is the CButtonSprite member it
// calls. It fits only members that take no arguments and give a result usable as a bool.
#define SANDBOX_BUTTON_QUERY(Name, Query)                      \
  int CScriptSandbox::Native##Name(CSquirrelVM& vm) {          \
    CButtonSprite* s = m_ButtonSpriteMap.Find(vm.GetInt(0));   \
    vm.ReturnBool(s && s->Query());                            \
    return 1;                                                  \
  }

// Each Name must also be declared in the class as Native plus that name, since the macro writes
// only the definition.
SANDBOX_BUTTON_QUERY(IsIntersectMouseButtonSprite, IsIntersectMouse)
SANDBOX_BUTTON_QUERY(IsIntersectMouseButtonSpriteFirst, IsIntersectMouseFirst)
SANDBOX_BUTTON_QUERY(IsPushButtonSprite, IsPush)
SANDBOX_BUTTON_QUERY(IsPushDownButtonSprite, IsPushDown)
SANDBOX_BUTTON_QUERY(IsPushUpButtonSprite, IsPushUp)
SANDBOX_BUTTON_QUERY(IsDisableButtonSprite, IsDisable)
