// The translators that change or take away what stands on the layers: remove
// character (14), remove layer (17), layer transform (18), layer motion (19)
// and its finish (20), remove characters (21), noise remove (52), special
// remove (81), parts, rain and six-parameter rain remove (83, 85, 87), clear
// layer (96), wave start (98) and stop (99). Each runs the pre-step, calls
// its owning script player and answers kCommandContinue. Removals take
// effect with the next transition.
//
//  14  args[0] 0 centre (200), 1 left (400), 2 right (300); others nothing.
//  17  layer args[0]; mode args[1] 0 removes; 1 hides with disappear effect
//      args[2] over the frames of args[3] ms (hidden at once with screen
//      effects off, and also while skipping), the object staying on its
//      layer; other modes nothing.
//  18  on layer args[3], with (w, h) its size taken first, each step only
//      when its flag is not 0: position (flag args[16]; mode args[0] with
//      args[1], args[2], as the picture commands place); scale (args[17]:
//      args[4], args[5] in thousandths about (args[8] ? w / 2 : args[6],
//      args[9] ? h / 2 : args[7])); rotation (args[18]: angle args[10] in
//      1/512 turns about (args[13] ? w / 2 : args[11], args[14] ? h / 2 :
//      args[12]), then the matrix Rx(args[22]) x Ry(args[23]) with sine
//      FixedSin(a) / 65536 and cosine FixedSin(a + 128) / 65536); bright
//      (args[19]: args[15]); blur (args[21]: args[20]).
//  19  the motion text sargs[0] started on layer args[0], looping when
//      args[1] is not 0 (finished at once with screen effects off).
//  81, 83, 85, 87  remove 9999, 9998, 9997, 9996 with 101, 102, 103, 104.
//  98  wave speed args[1], pitch args[2], amplitude args[3], then the wave
//      on, on layer args[0]; 99 the wave off.
// Window thread only.
#pragma once

#include <cstdint>

#include "adv/script_translator.h"

struct D3DMATRIX;

// The layer transform's 3D matrix: the rotation about x by angleX times the
// rotation about y by angleY (angles in 1/512 turns).
D3DMATRIX LayerTiltMatrix(int32_t angleX, int32_t angleY);

class CRemoveCharCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRemoveLayerCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLayerTransformCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CLayerMotionCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CFinishLayerMotionCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRemoveCharsCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CNoiseRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CSpecialRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CPartsRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRainRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CRainExRemoveCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CClearLayerCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CWaveStartCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
class CWaveStopCommand : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
};
