#include "ui/message_box_dialog.h"

#include "foundation/failure_once.h"
#include "foundation/logger.h"
#include "foundation/matrix.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "image/image_cache.h"
#include "ui/ui_colour.h"

namespace {

constexpr uint32_t kColourKey = 0xFF00FF00u;
constexpr uint32_t kDimColour = 0x64000000u;  // black at alpha 100
constexpr int kDimSize = 32;
const char* const kSections[CMessageBoxDialog::kKinds] = {"#msgbox_exit", "#msgbox_gototitle", "#msgbox_moresave"};

}  // namespace

CMessageBoxDialog::CMessageBoxDialog(CImageCache* cache, int screenWidth, int screenHeight)
    : m_pCache(cache), m_ScreenWidth(screenWidth), m_ScreenHeight(screenHeight) {
  if (ReadLayout("cfg\\MessageBox.ini")) MakeDim();
}

CMessageBoxDialog::~CMessageBoxDialog() { Release(); }

void CMessageBoxDialog::MakeDim() {
  if (m_Dim.Create(kDimSize, kDimSize, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) m_Dim.Fill(kDimColour);
}

bool CMessageBoxDialog::ReadLayout(const std::string& path) {
  CTextReader reader;
  if (!reader.Load(path)) {
    if (IsFirstFailureOf("layout", path))
      LogPrintf("CMessageBoxDialog::ReadLayout() 配置ファイルを読み込めません[file:%s]", path.c_str());
    return false;
  }
  std::string f[2];
  while (reader.ReadFields(2, f)) {
    for (int kind = 0; kind < kKinds; ++kind)
      if (f[0] == kSections[kind]) {
        m_Layouts[kind] = Layout();
        ReadSection(reader, &m_Layouts[kind]);
        break;
      }
  }
  return true;
}

void CMessageBoxDialog::ReadSection(CTextReader& reader, Layout* layout) {
  std::string f[2];
  // Line n of the section (1-based): 1-4 the plate, then eight per button.
  for (int line = 1; reader.ReadFields(2, f); ++line) {
    if (f[0] == "##") return;
    const int a = StringToInt(f[0]), b = StringToInt(f[1]);
    if (line == 1) {
      layout->plateFile = f[0];
    } else if (line == 2) {
      layout->plateX = a, layout->plateY = b;
    } else if (line == 3) {
      layout->plateCols = a, layout->plateRows = b;
    } else if (line == 4) {
      layout->plateCol = a, layout->plateRow = b;
    } else {
      const int index = (line - 5) / 8, field = (line - 5) % 8;
      if (index >= kButtons) continue;
      ButtonLayout& button = layout->buttons[index];
      if (field == 0) {
        button.fileName = f[0];
      } else if (field == 1) {
        button.x = a, button.y = b;
      } else if (field == 2) {
        button.cols = a, button.rows = b;
      } else {
        button.cells[2 * (field - 3)] = a;
        button.cells[2 * (field - 3) + 1] = b;
      }
    }
  }
}

bool CMessageBoxDialog::Load(int kind) {
  Release();
  if (kind < 0 || kind >= kKinds || !m_pCache) return false;
  const Layout& layout = m_Layouts[kind];
  m_pPlate = layout.plateFile.empty() ? nullptr : m_pCache->Acquire(layout.plateFile, true, kColourKey);
  if (!m_pPlate) {
    Release();
    return false;
  }
  m_PlateCells.Set(m_pPlate, layout.plateCols, layout.plateRows);
  for (int i = 0; i < kButtons; ++i) {
    const ButtonLayout& entry = layout.buttons[i];
    if (entry.fileName.empty()) continue;
    CTiledTextureImage* image = m_pCache->Acquire(entry.fileName, true, kColourKey);
    if (!image) continue;
    m_pButtonImages[i] = image;
    m_pButtons[i] = new CButton();
    m_pButtons[i]->Create(image, entry.cols, entry.rows, entry.cells);
    m_pButtons[i]->SetPos(entry.x, entry.y);
    m_pButtons[i]->SetAutoRepeat(false);
    m_pButtons[i]->SetEnablePushDown(true);
    m_pButtons[i]->SetEnablePushUp(false);
  }
  m_Loaded = true;
  m_Kind = kind;
  return true;
}

void CMessageBoxDialog::Release() {
  m_PlateCells.Reset();
  for (int i = 0; i < kButtons; ++i) {
    delete m_pButtons[i];
    m_pButtons[i] = nullptr;
    if (m_pButtonImages[i] && m_pCache) m_pCache->Release(m_pButtonImages[i]);
    m_pButtonImages[i] = nullptr;
  }
  if (m_pPlate && m_pCache) m_pCache->Release(m_pPlate);
  m_pPlate = nullptr;
  m_Loaded = false;
  m_State = 0;
}

void CMessageBoxDialog::Open() {
  if (m_State == 1 || m_State == 2) return;
  m_State = 1;
  m_XShift.Set(0, 0, 0);
  m_YOffset.Set(-100, 0, -15);
  m_Alpha.Set(0, 255, 15);
}

void CMessageBoxDialog::Close() {
  if (m_State != 1 && m_State != 2) return;
  m_State = 3;
  m_XShift.Set(0, 0, 0);
  m_YOffset.Set(0, 100, 15);
  m_Alpha.Set(255, 0, 15);
}

void CMessageBoxDialog::UpdateInput(int x, int y, bool press) {
  for (CButton* button : m_pButtons) {
    if (!button) continue;
    if (m_State == 2)
      button->UpdateInput(x, y, press);
    else
      button->UpdateInput(-9999, -9999, false);
  }
}

bool CMessageBoxDialog::IsIntersectMouseFirstButton(int i) {
  CButton* button = GetButton(i);
  return button && button->IsIntersectMouseFirst();
}

bool CMessageBoxDialog::IsPushDownButton(int i) {
  CButton* button = GetButton(i);
  return button && button->IsPushDown();
}

void CMessageBoxDialog::Update() {
  if (m_State == 1 || m_State == 3) {
    m_XShift.StepForward();
    m_YOffset.StepForward();
    m_Alpha.StepForward();
    if (m_XShift.IsAtEnd() && m_YOffset.IsAtEnd() && m_Alpha.IsAtEnd()) {
      if (m_State == 1) {
        m_State = 2;
      } else {
        m_State = 0;
        Release();
      }
    }
  }
  for (CButton* button : m_pButtons)
    if (button) button->UpdateRepeat();
}

void CMessageBoxDialog::Draw() {
  if (!m_Loaded || m_State == 0) return;
  const Layout& layout = m_Layouts[m_Kind];
  const CFloatRect screen{0.0f, 0.0f, float(m_ScreenWidth), float(m_ScreenHeight)};
  const CFloatRect dimSource{0.0f, 0.0f, float(kDimSize), float(kDimSize)};
  if (m_State == 2) {
    m_Dim.DrawRect(screen, dimSource, 0xFFFFFFFFu);
    m_PlateCells.DrawCell(layout.plateCol, layout.plateRow, float(layout.plateX), float(layout.plateY), 0xFFFFFFFFu);
    for (CButton* button : m_pButtons)
      if (button) button->Draw(0xFFFFFFFFu);
    return;
  }
  const int dx = m_XShift.GetValue(), dy = m_YOffset.GetValue();
  const uint32_t colour = AlphaColour(m_Alpha.GetValue());
  m_Dim.DrawRect(screen, dimSource, colour);
  m_PlateCells.DrawCell(layout.plateCol, layout.plateRow, float(layout.plateX + dx), float(layout.plateY + dy),
                        colour);
  D3DMATRIX shift;
  MatrixTranslation(&shift, float(dx), float(dy), 0.0f);
  for (CButton* button : m_pButtons)
    if (button) button->DrawWithMatrix(colour, &shift);
}

void CMessageBoxDialog::Restore() {
  for (CButton* button : m_pButtons)
    if (button) button->Recreate();
  m_Dim.Release();
  MakeDim();
}
