// CTransitionFactory: makes the effect of a transition id, and
// TransitionNameTable: the names scripts give transitions.
//
// Create(id) answers a new effect (null only when the allocation fails); the
// caller gives it back through Destroy (null is ignored). Ids without a row
// make Trans_None. Some effects need a capable device, judged from the
// capabilities of the calling thread's window device: the bitmap fade and
// the noise transitions need more than 0x2800000 bytes of total video memory;
// the mosaics and blurs need that or hardware transform and lighting (video
// memory tested first). An effect whose condition fails is silently made as
// Trans_Fade; without a device every condition fails.
//
// The factory holds no data; several stages may share one. Window thread.
#pragma once

#include "app/stage_object.h"
#include "transition/transition_effect.h"

class CTransitionFactory : public ITransitionFactory {
 public:
  CTransitionEffect* Create(int id) override;
  void Destroy(CTransitionEffect* effect) override;
};

struct TransitionName {
  int id;
  const char* name;
};
// 57 records in id order 0 to 55, then {-1, "Trans_Flush"}, then the end
// record {-1, nullptr}.
extern const TransitionName TransitionNameTable[58];

// The id of the first record whose name equals name byte for byte (case
// matters); 0 (Trans_None) when none does or name is null.
int FindTransitionId(const char* name);

// More than 0x2800000 bytes of video memory (strictly).
constexpr unsigned long kRichVideoMemory = 0x2800000ul;
