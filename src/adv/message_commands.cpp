/*
 * Carries the message window's script commands over to the script player. Each Execute passes Run
 * a small function holding the player calls, along with the answer to give the script. Message and
 * log entry share one record builder and differ in how they prepare the voice name, while the
 * voice list parses its text into names first. No state is kept here between commands.
 */
#include "adv/message_commands.h"

#include <vector>

#include "adv/script_commands_internal.h"
#include "foundation/logger.h"
#include "foundation/text_reader.h"

using namespace script_commands;

namespace {

constexpr char kNoVoice[] = "voice\\.ogg";
constexpr char kVoicePrefix[] = "voice\\";
constexpr char kVoiceSuffix[] = ".ogg";
constexpr int32_t kTextSpeedAtOnce = 100;

// A string shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: the subtraction is unsigned and would wrap for a short string,
  // making compare throw.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The record of a message or log entry with the voice name as given.
CMessageRecord MakeRecord(const CScriptCommand& r, CScriptPlayer& p, const std::string& voice) {
  CMessageRecord m;
  // The type is looked up under the spelling passed in, so the caller's choice to normalise or not
  // also decides the lookup key.
  m.m_VoiceType = p.GetSystemData()->GetVoiceType(voice);
  m.m_Name = r.sargs[0];
  m.m_Text = r.sargs[1];
  m.m_VoiceFile = voice;
  m.m_VoiceVolume = r.args[0];
  m.m_VoicePan = r.args[1];
  return m;
}

}  // namespace

std::string NormalizeVoiceFileName(const std::string& name) {
  if (name.empty() || name == kNoVoice) return std::string();
  // "a01" and "voice\a01" both end as "voice\a01.ogg". The comparisons are case-sensitive, so
  // "a01.OGG" becomes "voice\a01.OGG.ogg".
  std::string out = StartsWith(name, kVoicePrefix) ? name : kVoicePrefix + name;
  if (!EndsWith(out, kVoiceSuffix)) out += kVoiceSuffix;
  return out;
}

int CShowWindowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand&, CScriptPlayer& p) { p.ShowWindow(); });
}

int CHideWindowCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand&, CScriptPlayer& p) { p.HideWindow(); });
}

int CMessageCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandDone, [](const CScriptCommand& r, CScriptPlayer& p) {
    p.ShowMessage(MakeRecord(r, p, NormalizeVoiceFileName(r.sargs[2])));
    p.ShowMessageText();
    // This comes last because it completes the text that the two calls before it have set and
    // requested.
    if (Config(p, 4) == kTextSpeedAtOnce || p.IsSkipping()) p.ShowMessageTextAtOnce();
  });
}

int CLogEntryCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    // Unlike in a message, "a01" stays "a01" in the record.
    p.AddLogEntry(MakeRecord(r, p, r.sargs[2] == kNoVoice ? std::string() : r.sargs[2]));
  });
}

int CVoiceListCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), kCommandContinue, [](const CScriptCommand& r, CScriptPlayer& p) {
    std::vector<std::string> names;
    int dropped = 0;
    CTextReader reader;
    const std::string& text = r.sargs[0];
    if (!text.empty() && reader.LoadFromMemory(text.data(), uint32_t(text.size()))) {
      std::string field;
      while (reader.ReadFields(1, &field)) {
        // Skipped before the count, so these names neither take a place nor show up as ignored.
        // With 23 other names, 20 are kept and 3 reported.
        if (field.empty() || field == kNoVoice) continue;
        if (int(names.size()) < kVoiceListLength)
          names.push_back(NormalizeVoiceFileName(field));
        else
          ++dropped;
      }
    }
    // The list holds kVoiceListLength names; more would run past it.
    if (dropped > 0) {
      LogPrintf("CVoiceListCommand::Execute() ボイスが多すぎるため無視します[Id:%u][Max:%d][Ignored:%d]", r.id,
                kVoiceListLength, dropped);
    }
    // Reached with a count of 0 too when the text is empty or does not load. The array belongs to
    // this function and is gone once it returns.
    p.SetVoiceList(int32_t(names.size()), names.data());
    p.PlayVoiceList();
  });
}
