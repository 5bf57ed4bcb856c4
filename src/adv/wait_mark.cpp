#include "adv/wait_mark.h"

#include "foundation/logger.h"

CWaitMark::~CWaitMark() { m_Cells.Reset(); }

bool CWaitMark::Load(const std::string& file, int32_t pattern, float speed) {
  m_Cells.Reset();
  m_Image.Release();
  if (file.empty() || !m_Image.LoadFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) return false;
  if (pattern < 1) {
    LogPrintf("CWaitMark::Load() パターン数が1未満のため1とします[File:%s][Pattern:%d]", file.c_str(), pattern);
    pattern = 1;
  }
  m_Cells.Set(&m_Image, pattern, 1);
  m_Pattern = pattern;
  m_Speed = speed;
  return true;
}

void CWaitMark::Update() {
  if (!m_Visible) return;
  m_Current = m_Current + m_Speed;
  if (m_Current >= float(m_Pattern)) m_Current = m_Current - float(m_Pattern);
}

void CWaitMark::Draw() {
  if (!m_Visible) return;
  m_Cells.DrawCell(int32_t(m_Current), 0, float(m_X), float(m_Y), 0xFFFFFFFFu);
}

void CWaitMark::Pause() { m_Image.SaveAndRelease(); }
void CWaitMark::Resume() { m_Image.RestoreSaved(); }
