#include "adv/script_translator_table.h"

#include "adv/nop_command.h"
#include "adv/script_translator_test_hooks.h"
#include "adv/sound_commands.h"

namespace {

CScriptTranslator* g_TestTranslators[CScriptTranslatorTable::kSlotCount] = {};

template <class T>
CScriptTranslator* Make() {
  return new T;
}

struct TranslatorEntry {
  int32_t code;
  CScriptTranslator* (*make)();
};

// Every code that has a translator; the codes not listed have none.
const TranslatorEntry kTranslators[] = {
    {0, Make<CNopCommand>},  {1, Make<CNopCommand>},  {7, Make<CNopCommand>},  {8, Make<CNopCommand>},
    {46, Make<CNopCommand>}, {47, Make<CNopCommand>}, {80, Make<CNopCommand>},
    {30, Make<CBgmPlayCommand>},      {31, Make<CBgmStopCommand>},      {32, Make<CBgmStopAllCommand>},
    {33, Make<CBgmVolumeCommand>},    {34, Make<CBgmPanCommand>},       {35, Make<CSePlayCommand>},
    {36, Make<CSeStopCommand>},       {37, Make<CSeStopAllCommand>},    {38, Make<CSeVolumeCommand>},
    {39, Make<CSePanCommand>},        {40, Make<CSoundStopAllCommand>}, {41, Make<CVoicePlayCommand>},
    {42, Make<CVoiceStopCommand>},    {43, Make<CVoiceStopAllCommand>}, {44, Make<CVoiceVolumeCommand>},
    {45, Make<CVoicePanCommand>},
};

}  // namespace

CScriptTranslatorTable* CScriptTranslatorTable::Instance() {
  return CSingleton<CScriptTranslatorTable>::GetInstance();
}

CScriptTranslatorTable::CScriptTranslatorTable() {
  for (const TranslatorEntry& e : kTranslators) m_Slots[e.code] = e.make();
}

CScriptTranslatorTable::~CScriptTranslatorTable() {
  for (CScriptTranslator*& t : m_Slots) {
    delete t;
    t = nullptr;
  }
}

CScriptTranslator* CScriptTranslatorTable::GetAt(int32_t type) const {
  if (type < 0 || type >= kSlotCount) return nullptr;
  return g_TestTranslators[type] ? g_TestTranslators[type] : m_Slots[type];
}

bool SetTestTranslator(int32_t code, CScriptTranslator* translator) {
  if (code < 0 || code >= CScriptTranslatorTable::kSlotCount) return false;
  g_TestTranslators[code] = translator;
  return true;
}

CScriptTranslator* CScriptTranslatorFactory::Create(int32_t type) {
  if (type < 0 || type >= CScriptTranslatorTable::kSlotCount) type = 0;
  CScriptTranslator* t = CScriptTranslatorTable::Instance()->GetAt(type);
  if (t != nullptr) t->SetOwner(GetOwner());
  return t;
}

void CScriptTranslatorFactory::Release(CScriptTranslator*) {}
