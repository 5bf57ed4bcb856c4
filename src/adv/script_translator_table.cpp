/*
 * Maps script command codes to the objects that carry them out. A static list pairs each supported
 * code with a maker function, and the table's constructor runs them all once to fill its slots. A
 * player's factory then looks a code up and stamps its own owner on the shared object before
 * handing it out. Overrides set for tests sit in a separate array that is consulted before the
 * slots, so they work whether or not the table has been built yet.
 */
#include "adv/script_translator_table.h"

#include "adv/flow_commands.h"
#include "adv/layer_commands.h"
#include "adv/message_commands.h"
#include "adv/nop_command.h"
#include "adv/picture_commands.h"
#include "adv/script_translator_test_hooks.h"
#include "adv/sound_commands.h"

namespace {

// Indexed by command code like the table's slots; null means no override. The table's destructor
// does not touch these pointers, since they belong to whoever set them.
CScriptTranslator* g_TestTranslators[CScriptTranslatorTable::kSlotCount] = {};

// Gives every translator class a plain function of one signature, so that the list below can hold
// a pointer to it.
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
    {2, Make<CWaitCommand>},              {3, Make<CShowWindowCommand>},       {4, Make<CHideWindowCommand>},
    {5, Make<CMessageCommand>},           {6, Make<CYieldCommand>},            {9, Make<CTransitionCommand>},
    {10, Make<CBgImageCommand>},          {11, Make<CBgImageCommand>},         {12, Make<CBgColorCommand>},
    {13, Make<CCharImageCommand>},        {14, Make<CRemoveCharCommand>},      {15, Make<CLayerImageCommand>},
    {16, Make<CLayerAnimCommand>},        {17, Make<CRemoveLayerCommand>},     {18, Make<CLayerTransformCommand>},
    {19, Make<CLayerMotionCommand>},      {20, Make<CFinishLayerMotionCommand>}, {21, Make<CRemoveCharsCommand>},
    {22, Make<CBlackBgCommand>},
    {30, Make<CBgmPlayCommand>},      {31, Make<CBgmStopCommand>},      {32, Make<CBgmStopAllCommand>},
    {33, Make<CBgmVolumeCommand>},    {34, Make<CBgmPanCommand>},       {35, Make<CSePlayCommand>},
    {36, Make<CSeStopCommand>},       {37, Make<CSeStopAllCommand>},    {38, Make<CSeVolumeCommand>},
    {39, Make<CSePanCommand>},        {40, Make<CSoundStopAllCommand>}, {41, Make<CVoicePlayCommand>},
    {42, Make<CVoiceStopCommand>},    {43, Make<CVoiceStopAllCommand>}, {44, Make<CVoiceVolumeCommand>},
    {45, Make<CVoicePanCommand>},
    {48, Make<CVoiceListCommand>},        {50, Make<CColorFadeCommand>},       {51, Make<CNoiseShowCommand>},
    {52, Make<CNoiseRemoveCommand>},      {53, Make<CQuakeStartCommand>},      {54, Make<CQuakeStopCommand>},
    {60, Make<CJumpIfReplayCommand>},     {71, Make<CEffectShowCommand>},      {72, Make<CEffectRemoveCommand>},
    {73, Make<CEffectWaitCommand>},       {74, Make<CMotionBlurStartCommand>}, {75, Make<CMotionBlurStopCommand>},
    {81, Make<CSpecialRemoveCommand>},    {82, Make<CPartsShowCommand>},       {83, Make<CPartsRemoveCommand>},
    {84, Make<CRainShowCommand>},         {85, Make<CRainRemoveCommand>},      {86, Make<CRainExShowCommand>},
    {87, Make<CRainExRemoveCommand>},     {88, Make<CAuraShowCommand>},        {89, Make<CLogEntryCommand>},
    {90, Make<CHScrollShowCommand>},      {91, Make<CVScrollShowCommand>},     {92, Make<CLayerImageBlendCommand>},
    {93, Make<CTextShowCommand>},         {94, Make<CTextureNoiseShowCommand>}, {95, Make<CParticlesShowCommand>},
    {96, Make<CClearLayerCommand>},       {97, Make<CTextAnimShowCommand>},    {98, Make<CWaveStartCommand>},
    {99, Make<CWaveStopCommand>},
};

}  // namespace

CScriptTranslatorTable* CScriptTranslatorTable::Instance() {
  return CSingleton<CScriptTranslatorTable>::GetInstance();
}

// Codes 0 and 1 both name CNopCommand yet get two separate objects. A new row needs a code from 0
// to 199 that is not listed yet: the index is not checked here, and a repeated code would
// overwrite the first object's pointer and leak it. Codes without a row, such as 23, keep their
// null slot.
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
  // The range test above guards both arrays, which have the same length.
  return g_TestTranslators[type] ? g_TestTranslators[type] : m_Slots[type];
}

// Takes effect at the next lookup of the code; a translator already handed out is unaffected.
bool SetTestTranslator(int32_t code, CScriptTranslator* translator) {
  if (code < 0 || code >= CScriptTranslatorTable::kSlotCount) return false;
  g_TestTranslators[code] = translator;
  return true;
}

CScriptTranslator* CScriptTranslatorFactory::Create(int32_t type) {
  // Out-of-range and unlisted codes end differently: 250 becomes 0 and gets the no-op translator,
  // while 55 is in range but has no row and gives null.
  if (type < 0 || type >= CScriptTranslatorTable::kSlotCount) type = 0;
  CScriptTranslator* t = CScriptTranslatorTable::Instance()->GetAt(type);
  // Set at every Create because all factories share the same objects, and the last user may have
  // been another player. An override gets the owner as well.
  if (t != nullptr) t->SetOwner(GetOwner());
  return t;
}

void CScriptTranslatorFactory::Release(CScriptTranslator*) {}
