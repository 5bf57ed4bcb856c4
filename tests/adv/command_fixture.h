// The script commands played through a real script player: the player
// fixture with the transition library's stage effects installed (so the
// layer stage really runs its transitions), a message window layout, a
// gallery table naming the pictures the tests show, and helpers that play a
// script written in the text form and read back the layer manager.
#pragma once

#include <string>
#include <vector>

#include "adv/message_window.h"
#include "player_fixture.h"
#include "stage/adv_layer_manager.h"
#include "stage/image_object.h"
#include "transition/stage_effect_provider.h"

namespace player_test {

class CommandTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    SetStageEffectProvider(&m_Effects);
    WritePicture("win", 700, 150, [](int, int) { return 0x203040u; }, [](int, int) { return 230; });
    Settings(kWindowSettings);
    std::ofstream("cg.ini") << "#p,0,t,c\n3,chara.bmp,\n4,missing.bmp,\n5,room.bmp,\n##\n";
    m_SystemData.LoadCgViewTable("cg.ini");
  }
  void TearDown() override {
    m_pPlayer.reset();
    SetStageEffectProvider(nullptr);
    PlayerTest::TearDown();
  }

  // Compiles the records (the start marker 1 is put in front) and plays them
  // on a new player.
  CScriptPlayer& Play(const std::string& records, bool replay = false) {
    Script("c.txt", "1 nop\n" + records);
    CScriptPlayer& p = MakePlayer(replay);
    EXPECT_TRUE(p.PlayScript("c.txt"));
    return p;
  }
  CAdvLayerManager& Layers() { return *m_pPlayer->GetLayerManager(); }
  CMessageWindow& Window() { return *m_pPlayer->GetMessageWindow(); }
  // The layer's first record, or null.
  const CLayerRecord* Record(int layer) {
    for (const CLayerRecord& r : Layers().GetLayerState().m_Records)
      if (r.m_InUse && r.m_Layer == layer) return &r;
    return nullptr;
  }
  // The kind of the layer's object; -1 for an empty layer.
  int KindOf(int layer) {
    CScriptObject* o = Layers().FindObject(layer);
    return o ? o->GetKind() : -1;
  }
  CAppearEffect* AppearOf(int layer) {
    auto* image = dynamic_cast<CImageObject*>(Layers().FindObject(layer));
    return image ? image->GetAppearEffect() : nullptr;
  }
  // Steps while the layer stage is in its transition; the frames counted (at
  // most limit).
  int StepsInTransition(int limit = 400) {
    int n = 0;
    while (Layers().IsInTransition() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }
  // Steps until the journal has a line; the frames taken (at most limit).
  int StepsUntilRun(int limit = 400) {
    int n = 0;
    while (m_Journal.empty() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }
  // A string of the text form: quoted, backslashes and quotes escaped.
  static std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
      if (ch == '\\' || ch == '"') out += '\\';
      out += ch;
    }
    return out + "\"";
  }
  bool CgSeen(int flag) { return m_SystemData.m_CgFlags[size_t(flag)] != 0; }

  static constexpr const char* kWindowSettings =
      "MsgWinFilename win.bmp\nMsgWinPosX 50\nMsgWinPosY 440\nMsgWinShowType 1\n"
      "MsgNamePosX 70\nMsgNamePosY 450\nMsgStringPosX 70\nMsgStringPosY 480\nMsgFontSize 24\n"
      "MsgMaxCharNum 50\nMsgMaxLineNum 3\nMsgLineInterval 4\nMsgColorR 255\nMsgColorG 255\nMsgColorB 255\n"
      "MsgFontQuality 2\nMsgFontType 2\n";

  CTransitionEffectProvider m_Effects;
};

}  // namespace player_test
