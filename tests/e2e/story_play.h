// The steps of a play-through the play-through tests share: from the start to
// a new game, and reading on by clicks until the story is where a test wants.
#pragma once

#include <string>

#include "adv/message_text.h"
#include "adv/message_window.h"
#include "adv/script_player.h"
#include "play_fixture.h"

namespace e2e {

// The story's position in the play record: the step to run next and the
// kind of the running sub-scene (7 the choice card).
inline int Step(Play& p) { return p.Game()->m_PlayRecord.LocalSystemData[101]; }
inline int Kind(Play& p) { return p.Game()->m_PlayRecord.LocalSystemData[100]; }
inline int Route(Play& p) { return p.Game()->m_PlayRecord.LocalSystemData[131]; }
constexpr int kChoiceKind = 7;

// The title's menu items (client pixels of the demo's layout).
constexpr int kStartX = 220, kStartY = 428, kFromTheBeginningX = 370, kFromTheBeginningY = 418;
// A click here reads on in the ADV scenes and picks the first choice of a
// three-way card.
constexpr int kReadX = 400, kReadY = 235;

// The text the message window shows now.
inline std::string ShownText(Play& p) {
  return p.Game()->m_pScriptPlayer[0]->GetMessageWindow()->GetMessageText()->GetRecord().m_Text;
}

// The logo skipped, the title's prompt: true once the title's menu shows.
inline bool ToTitleMenu(Play& p) {
  p.Frames(200);
  p.Press(kReturn);
  if (!p.UntilScene(9, 1200)) return false;
  p.Frames(100);
  p.Press(kReturn);
  p.Frames(40);
  return true;
}

// The title's menu, "start", then the start choice's item at (x, y): true
// once the story flow `scene` runs.
inline bool StartFromTitle(Play& p, int x, int y, int scene) {
  if (!ToTitleMenu(p)) return false;
  p.Click(kStartX, kStartY);
  p.Frames(10);
  p.Click(x, y);
  return p.UntilScene(scene, 400);
}

// "from the beginning": true once the story flow runs.
inline bool StartNewGame(Play& p) { return StartFromTitle(p, kFromTheBeginningX, kFromTheBeginningY, 16); }

// Reads on (a click, then 50 frames for the text and transitions) until
// done holds; false when it did not within `clicks`.
template <class Done>
bool ReadUntil(Play& p, Done done, int clicks = 80) {
  for (int i = 0; i < clicks && !p.Ended(); ++i) {
    if (done()) return true;
    p.Click(kReadX, kReadY);
    p.Frames(50);
  }
  return done();
}

// The story's message text is shown whole (typed out, not fading) and no
// transition runs.
inline bool TextShown(Play& p) {
  CScriptPlayer* player = p.Game() ? p.Game()->m_pScriptPlayer[0] : nullptr;
  CMessageWindow* w = player ? player->GetMessageWindow() : nullptr;
  return w && w->IsTextVisible() && !w->IsTextAppearing() && !w->IsTextDisappearing() && !p.InTransition();
}

inline std::string ScriptName(Play& p) { return p.Game()->m_pScriptPlayer[0]->GetScriptName(); }

// The running scenario script's name ends with `tail` and its shown line
// starts with `line`, shown whole.
inline bool AtLine(Play& p, const std::string& tail, const std::string& line) {
  const std::string script = ScriptName(p);
  return script.size() >= tail.size() && script.compare(script.size() - tail.size(), tail.size(), tail) == 0 &&
         ShownText(p).rfind(line, 0) == 0 && TextShown(p);
}

inline std::string Position(Play& p) {
  return "step " + std::to_string(Step(p)) + " kind " + std::to_string(Kind(p));
}

}  // namespace e2e
