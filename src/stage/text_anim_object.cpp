/*
 * Plays a cell animation described by a text file. Load reads the sheets and the frame list,
 * Update spends the elapsed clock on frame durations to choose m_Current, and Draw shows that
 * frame's cell through the object's transform. Frames refer to sheets by their order in the file,
 * and those numbers are checked when drawing, not when loading. The object's motion is stepped at
 * the end of Update, after the frame is chosen.
 */
#include "stage/text_anim_object.h"

#include <cmath>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"

namespace {

constexpr int kFieldCount = 10;

}  // namespace

// Motions are cleared here, while this class's own overrides can still be reached, and before the
// sheets go.
CTextAnimObject::~CTextAnimObject() {
  ClearMotions();
  Release();
}

// The size of the whole first sheet picture, not of one cell or of the current frame.
SIZE CTextAnimObject::GetSize() {
  if (!IsLoaded() || m_Sheets.empty()) return SIZE{0, 0};
  return m_Sheets[0]->image.GetSize();
}

void CTextAnimObject::Release() {
  for (auto& sheet : m_Sheets) {
    // The cells were set up with the address of the image, so they are reset before it is
    // released.
    sheet->cells.Reset();
    sheet->image.Release();
  }
  m_Sheets.clear();
  m_Frames.clear();
}

// The old animation is released first, so a file that does not load or lacks the "#anime_text"
// header leaves the object empty. Lines with other keywords are skipped.
bool CTextAnimObject::Load(const std::string& file, int speed, bool loop) {
  Release();
  CTextReader reader;
  if (!reader.Load(file)) return false;
  std::string f[kFieldCount];
  if (!reader.ReadFields(kFieldCount, f) || f[0] != "#anime_text") return false;
  while (reader.ReadFields(kFieldCount, f)) {
    if (f[0] == "#init") {
      // Allocated on its own so the image address given to the cells stays good when m_Sheets
      // grows.
      auto sheet = std::make_unique<TextAnimSheet>();
      sheet->columns = StringToInt(f[2]);
      sheet->rows = StringToInt(f[3]);
      if (sheet->image.LoadFromFile(f[1], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
        sheet->cells.Set(&sheet->image, sheet->columns, sheet->rows);
      // Added even when the picture did not load, so the sheet numbers in later "#frame" lines
      // still match the file's order.
      m_Sheets.push_back(std::move(sheet));
    } else if (f[0] == "#frame") {
      TextAnimFrame frame;
      frame.sheet = StringToInt(f[1]);
      frame.column = StringToInt(f[2]);
      frame.row = StringToInt(f[3]);
      frame.dx = StringToInt(f[4]);
      frame.dy = StringToInt(f[5]);
      frame.alpha = StringToInt(f[6]);
      frame.duration = StringToInt(f[7]);
      m_Frames.push_back(frame);
    }
  }
  m_FileName = file;
  SetSpeed(speed);
  m_Playing = true;
  m_Loop = loop;
  return true;
}

void CTextAnimObject::Update() {
  if (m_Playing) {
    m_Clock += m_Speed;
    const int32_t count = int32_t(m_Frames.size());
    // At most one pass over the frames between cuts: durations all <= 0
    // would loop for ever. A cut takes the whole passes off the clock at
    // once (they end where they began) and goes on with the rest, which is
    // below one pass; a pass of no positive length stops the update.
    int32_t advanced = 0;
    bool cut = false;
    while (m_Playing && count > 0) {
      if (m_Current >= 0 && m_Current < count) {
        const float d = float(m_Frames[size_t(m_Current)].duration);
        // The clock keeps what is left over between updates. With durations 100 and 50, a clock of
        // 120 at frame 0 moves to frame 1 with 20 left, and 50 > 20 stops there.
        if (d > m_Clock) break;
        if (advanced == count) {
          float pass = 0;
          for (const TextAnimFrame& frame : m_Frames) pass += float(frame.duration);
          if (cut || !(pass > 0)) break;
          // With two frames of 100 and a clock of 1050 at frame 0, one walked pass leaves 850, the
          // remainder is 50, and frame 0 stays current.
          m_Clock = std::fmod(m_Clock, pass);
          advanced = 0;
          cut = true;
          continue;
        }
        m_Clock -= d;
        ++advanced;
        ++m_Current;
      } else {
        m_Current = count;  // an index left past a shorter list: its end
      }
      if (m_Current >= count || m_Current < 0) {
        if (m_Loop) {
          m_Current = 0;
        } else {
          // Steps back onto the last frame, so a finished one-shot animation goes on showing it
          // instead of an index Draw would reject.
          m_Current = count - 1;
          m_Playing = false;
        }
      }
    }
  }
  StepMotion();
}

void CTextAnimObject::Draw() {
  if (!IsLoaded() || m_Current < 0 || size_t(m_Current) >= m_Frames.size()) return;
  const TextAnimFrame& f = m_Frames[size_t(m_Current)];
  if (f.sheet < 0 || size_t(f.sheet) >= m_Sheets.size()) return;
  CCellImage& cells = m_Sheets[size_t(f.sheet)]->cells;
  const D3DMATRIX m = m_Transform.Matrix(f.dx, f.dy, IsEffectsOn());
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const D3DCOLOR colour = D3DCOLOR(uint32_t(f.alpha) << 24 | 0xFFFFFFu);
  switch (m_Transform.blendMode) {
    case 0:
      cells.DrawCellTransformed(f.column, f.row, &m, 0, 0, colour);
      break;
    case 1:
      cells.DrawCellTransformedAdd(f.column, f.row, &m, 0, 0, colour);
      break;
    case 2:
      cells.DrawCellTransformedSub(f.column, f.row, &m, 0, 0, colour);
      break;
    default:
      break;
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}
