// CEffectObject: the display object of the hard-coded full-screen battle
// effects (kind 12). It owns at most one CEffectSequence and forwards its
// stage operations to it (Update, Draw, Restore, Pause, Resume); every
// property operation does nothing and every getter answers zero (the
// identity for the matrix); the motions are the base's.
//
// StartSequence replaces the running sequence by a new one of the kind
// (0 slash combo, 1 cut-in, 2 triple cut-in, 3 impact, 4 cut-in zoom) and
// starts it with (a, b); a kind outside 0..4 leaves no sequence and answers
// false. IsSequenceFinished is true when there is no sequence or it has
// reached phase 0; the script player's wait on the effect layer polls it.
//
// The layer manager sets the configuration link (the sequences read the
// sound-effect volume ConfigData[9] from it) and the owner before starting
// a sequence. StartSequence may run on the manager's creation thread under
// its lock (it loads the sequence's pictures and sounds); everything else
// runs on the window thread.
#pragma once

#include <memory>

#include "stage/script_object.h"

class CEffectSequence;

class CEffectObject : public CScriptObject {
 public:
  CEffectObject();
  // Deletes the sequence with its parts and sounds.
  ~CEffectObject() override;

  // False for a kind outside 0..4 (no sequence is then left).
  bool StartSequence(int kind, int a, int b);
  bool IsSequenceFinished();
  // The running sequence, or null.
  CEffectSequence* GetSequence() { return m_pSequence.get(); }

  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  int GetKind() override { return kEffect; }
  // Draws the sequence as Draw does; true.
  bool DrawSmall() override;

 private:
  std::unique_ptr<CEffectSequence> m_pSequence;
};
