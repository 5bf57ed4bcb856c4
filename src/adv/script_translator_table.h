// The process-wide table of translators, one object per command code that has
// one (codes that share a class still get an object each), and each script
// player's factory over it. The table is built on first use, under its own
// creation lock, and deleted at process exit; translators hold nothing between
// calls but the owner pointer that every Create overwrites, so a translator is
// used only between its Create and Release. Window thread only, apart from the
// locked construction.
#pragma once

#include <cstdint>

#include "adv/script_player_part.h"
#include "adv/script_translator.h"
#include "foundation/singleton.h"

class CScriptTranslatorTable {
 public:
  static constexpr int32_t kSlotCount = 200;

  static CScriptTranslatorTable* Instance();
  ~CScriptTranslatorTable();
  CScriptTranslatorTable(const CScriptTranslatorTable&) = delete;
  CScriptTranslatorTable& operator=(const CScriptTranslatorTable&) = delete;

  // The translator in a code's slot; null for codes without one and outside 0..199.
  CScriptTranslator* GetAt(int32_t type) const;

 private:
  friend class CSingleton<CScriptTranslatorTable>;
  CScriptTranslatorTable();

  CScriptTranslator* m_Slots[kSlotCount] = {};
};

class CScriptTranslatorFactory : public IScriptTranslatorFactory, public CScriptPlayerPart {
 public:
  // A code below 0 or above 199 gives the no-op translator (code 0); otherwise
  // the code's translator, or null. The translator's owner becomes this
  // factory's owner.
  CScriptTranslator* Create(int32_t type) override;
  // Translators stay in the table: nothing to do.
  void Release(CScriptTranslator* translator) override;
};
