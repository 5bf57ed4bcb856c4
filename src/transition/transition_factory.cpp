/*
 * Turns a transition name into an id and an id into a new effect object. A script name goes
 * through FindTransitionId, and the id it yields is what Create switches on, so the table and the
 * switch have to agree on each number. Effects that ask much of the device are made through
 * MakeIf, which puts a plain fade in their place when the capability test fails. The caller sees
 * no difference in the answer, but the replacement's kind may differ, so the kind has to be read
 * from the object and not assumed from the id.
 */
#include "transition/transition_factory.h"

#include <cstring>
#include <new>

#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "transition/bitmap_fade_transition.h"
#include "transition/blur_transitions.h"
#include "transition/blind_transitions.h"
#include "transition/dissolve_transitions.h"
#include "transition/mosaic_transitions.h"
#include "transition/rotate_zoom_transitions.h"
#include "transition/triangle_break_transitions.h"
#include "transition/wave_transitions.h"
#include "transition/zoom_transitions.h"
#include "transition/zyami_transitions.h"

// The search ends at the null name and not at an id, because -1 also belongs to Trans_Flush; new
// rows have to go before the last one.
const TransitionName TransitionNameTable[58] = {
    {0, "Trans_None"},
    {1, "Trans_Fade"},
    {2, "Trans_BitmapFade"},
    {3, "Trans_Bit1"},
    {4, "Trans_Bit2"},
    {5, "Trans_Bit3"},
    {6, "Trans_Mosaic1"},
    {7, "Trans_MosaicFade1"},
    {8, "Trans_Mosaic2"},
    {9, "Trans_MosaicFade2"},
    {10, "Trans_Mosaic3"},
    {11, "Trans_MosaicFade3"},
    {12, "Trans_Wave1"},
    {13, "Trans_Wave2"},
    {14, "Trans_Wave3"},
    {15, "Trans_Wave4"},
    {16, "Trans_Wave5"},
    {17, "Trans_Wave6"},
    {18, "Trans_Zoom1"},
    {19, "Trans_ZoomFade1"},
    {20, "Trans_Zoom2"},
    {21, "Trans_ZoomFade2"},
    {22, "Trans_RotateZoom1"},
    {23, "Trans_RotateZoomFade1"},
    {24, "Trans_RotateZoom2"},
    {25, "Trans_RotateZoomFade2"},
    {26, "Trans_RotateZoom3"},
    {27, "Trans_RotateZoomFade3"},
    {28, "Trans_RotateZoom4"},
    {29, "Trans_RotateZoomFade4"},
    {30, "Trans_TriangleBreak1"},
    {31, "Trans_TriangleBreakFade1"},
    {32, "Trans_TriangleBreak2"},
    {33, "Trans_TriangleBreakFade2"},
    {34, "Trans_TriangleBreak3"},
    {35, "Trans_TriangleBreakFade3"},
    {36, "Trans_TriangleBreak4"},
    {37, "Trans_TriangleBreakFade4"},
    {38, "Trans_Blur1"},
    {39, "Trans_Blur2"},
    {40, "Trans_Blur3"},
    {41, "Trans_Blind1"},
    {42, "Trans_BlindFade1"},
    {43, "Trans_Blind2"},
    {44, "Trans_BlindFade2"},
    {45, "Trans_Blind3"},
    {46, "Trans_BlindFade3"},
    {47, "Trans_Blind4"},
    {48, "Trans_BlindFade4"},
    {49, "Trans_Blind5"},
    {50, "Trans_BlindFade5"},
    {51, "Trans_Blind6"},
    {52, "Trans_BlindFade6"},
    {53, "Trans_Zoom3"},
    {54, "Trans_ZyamiZyami1"},
    {55, "Trans_ZyamiZyami2"},
    {-1, "Trans_Flush"},
    {-1, nullptr},
};

// An unknown name cannot be told from Trans_None, since both give 0, and -1 is a valid answer that
// means the flush, not a failure.
int FindTransitionId(const char* name) {
  if (!name) return 0;
  for (const TransitionName* r = TransitionNameTable; r->name; ++r)
    if (std::strcmp(r->name, name) == 0) return r->id;
  return 0;
}

namespace {

bool HasRichVideoMemory() {
  CD3DDevice* device = GetD3DDevice();
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  // The cast keeps the comparison unsigned, so a total with its top bit set counts as large and
  // not as negative. The limit is 40 MiB: a device with 32 MiB fails and one with 64 MiB passes.
  return caps && uint32_t(caps->GetTotalVideoMemory()) > kRichVideoMemory;
}

// Either capability is enough: a device with 32 MiB still passes when it has hardware transform
// and lighting.
bool HasRichVideoMemoryOrTnL() {
  if (HasRichVideoMemory()) return true;
  CD3DDevice* device = GetD3DDevice();
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  return caps && caps->HasHardwareTnL();
}

// Gives each effect class a maker of the same signature, so that MakeIf can take one as a function
// pointer.
template <class T>
CTransitionEffect* Make() {
  return new (std::nothrow) T();
}

// Takes the maker and not a finished effect, so just one object is allocated and none has to be
// thrown away when the condition fails.
CTransitionEffect* MakeIf(bool condition, CTransitionEffect* (*make)()) {
  return condition ? make() : Make<CTransitionFade>();
}

}  // namespace

// Each call makes a separate object that the caller owns until it passes it to Destroy. The device
// is examined anew on each call for a conditional id, so the same id may give a different effect
// after the device changes.
CTransitionEffect* CTransitionFactory::Create(int id) {
  switch (id) {
    // The id that FindTransitionId gives for Trans_Flush; it must have its own case, or the
    // default would make it a Trans_None.
    case -1: return Make<CTransitionFlush>();
    case 1: return Make<CTransitionFade>();
    case 2: return MakeIf(HasRichVideoMemory(), &Make<CTransitionBitmapFade>);
    case 3: return Make<CTransitionBit1>();
    case 4: return Make<CTransitionBit2>();
    case 5: return Make<CTransitionBit3>();
    case 6: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaic1>);
    case 7: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaicFade1>);
    case 8: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaic2>);
    case 9: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaicFade2>);
    case 10: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaic3>);
    case 11: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionMosaicFade3>);
    case 12: return Make<CTransitionWave1>();
    case 13: return Make<CTransitionWave2>();
    case 14: return Make<CTransitionWave3>();
    case 15: return Make<CTransitionWave4>();
    case 16: return Make<CTransitionWave5>();
    case 17: return Make<CTransitionWave6>();
    case 18: return Make<CTransitionZoom1>();
    case 19: return Make<CTransitionZoomFade1>();
    case 20: return Make<CTransitionZoom2>();
    case 21: return Make<CTransitionZoomFade2>();
    case 22: return Make<CTransitionRotateZoom1>();
    case 23: return Make<CTransitionRotateZoomFade1>();
    case 24: return Make<CTransitionRotateZoom2>();
    case 25: return Make<CTransitionRotateZoomFade2>();
    case 26: return Make<CTransitionRotateZoom3>();
    case 27: return Make<CTransitionRotateZoomFade3>();
    case 28: return Make<CTransitionRotateZoom4>();
    case 29: return Make<CTransitionRotateZoomFade4>();
    case 30: return Make<CTransitionTriangleBreak1>();
    case 31: return Make<CTransitionTriangleBreakFade1>();
    case 32: return Make<CTransitionTriangleBreak2>();
    case 33: return Make<CTransitionTriangleBreakFade2>();
    case 34: return Make<CTransitionTriangleBreak3>();
    case 35: return Make<CTransitionTriangleBreakFade3>();
    case 36: return Make<CTransitionTriangleBreak4>();
    case 37: return Make<CTransitionTriangleBreakFade4>();
    case 38: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionBlur1>);
    case 39: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionBlur2>);
    case 40: return MakeIf(HasRichVideoMemoryOrTnL(), &Make<CTransitionBlur3>);
    case 41: return Make<CTransitionBlind1>();
    case 42: return Make<CTransitionBlindFade1>();
    case 43: return Make<CTransitionBlind2>();
    case 44: return Make<CTransitionBlindFade2>();
    case 45: return Make<CTransitionBlind3>();
    case 46: return Make<CTransitionBlindFade3>();
    case 47: return Make<CTransitionBlind4>();
    case 48: return Make<CTransitionBlindFade4>();
    case 49: return Make<CTransitionBlind5>();
    case 50: return Make<CTransitionBlindFade5>();
    case 51: return Make<CTransitionBlind6>();
    case 52: return Make<CTransitionBlindFade6>();
    case 53: return Make<CTransitionZoom3>();
    case 54: return MakeIf(HasRichVideoMemory(), &Make<CTransitionZyamiZyami1>);
    case 55: return MakeIf(HasRichVideoMemory(), &Make<CTransitionZyamiZyami2>);
    // Id 0 arrives here too, along with numbers outside the table, so a bad id still gives a
    // working effect that shows the incoming set at once.
    default: return Make<CTransitionNone>();
  }
}

// Matches the new in Make; the virtual destructor of CTransitionEffect lets the delete through the
// base pointer destroy the real class.
void CTransitionFactory::Destroy(CTransitionEffect* effect) { delete effect; }
