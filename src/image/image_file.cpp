/*
 * Decodes BMP pictures into one heap buffer of padded rows and adds an optional alpha plane from a
 * neighbouring file. CImageFile::Open() chooses the decoder by extension, and its other methods
 * pass their calls on to it. CBmpImage::Open() empties the decoder, checks the headers, reads or
 * expands the rows and then tries the plane; a failure leaves the decoder empty. The getters and
 * DrawToDC() work from the stored information header, so that header must describe the rows in
 * memory, not those in the file.
 */
#include "image/image_file.h"

#include <cstring>

#include "files/file_handle.h"
#include "foundation/allocator.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"

namespace {

constexpr WORD kBmpType = 0x4D42;  // "BM"
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kV4HeaderSize = 108;
constexpr int kPaletteSize = 1024;
constexpr DWORD kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF;

uint16_t U16At(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32At(const BYTE* p) {
  // Each byte is widened before its shift; as an int, p[3] << 24 could reach the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads size bytes; what the file does not hold is set to 0.
void ReadZeroFilled(CFileHandle& file, BYTE* buffer, size_t size) {
  const uint32_t got = size ? file.Read(buffer, 1, uint32_t(size)) : 0;
  if (got < size) std::memset(buffer + got, 0, size - got);
}

}  // namespace

// --- CImageFile ---

bool CImageFile::Open(const std::string& path) {
  Close();
  std::string name, extension;
  SplitFileName(path, name, extension);
  if (StringToLower(extension) != "bmp") return false;
  m_pDecoder = new CBmpImage();
  return m_pDecoder->Open(path);
}

void CImageFile::Close() {
  if (!m_pDecoder) return;
  m_pDecoder->Close();
  delete m_pDecoder;
  m_pDecoder = nullptr;
}

// --- CBmpImage ---

CBmpImage::CBmpImage() : m_FileHeader{}, m_InfoHeader{}, m_pRows(nullptr), m_pAlpha(nullptr) {}

int CBmpImage::GetRowPitch(int bitsPerPixel, int width) {
  int bytes = 0;
  switch (bitsPerPixel) {
    case 8:
      bytes = width;
      break;
    case 24:
      bytes = 3 * width;
      break;
    case 32:
      bytes = 4 * width;
      break;
    default:
      bytes = 0;
      break;
  }
  // Adding 3 and clearing the low two bits rounds up: 5 pixels of 24 bits are 15 bytes, and (15 +
  // 3) & ~3 gives 16.
  return (bytes + 3) & ~3;
}

std::string CBmpImage::AlphaPlanePath(const std::string& path) {
  std::string directory, fileName, name, extension;
  SplitPath(path, directory, fileName);
  SplitFileName(fileName, name, extension);
  // Without a directory no backslash is put in front, which would turn a relative name into one at
  // the drive's root.
  const std::string plane = directory.empty() ? name + ".alp" : directory + "\\" + name + ".alp";
  return CollapseBackslashes(ToBackslashes(plane));
}

bool CBmpImage::AllocRows(size_t size) {
  // The old rows go before the new request, so two large buffers are not held at once; if the
  // request fails, m_pRows is null and IsLoaded() answers false.
  if (m_pRows) FreeBuffer(m_pRows);
  m_pRows = static_cast<BYTE*>(AllocBuffer(size + 1));
  return m_pRows != nullptr;
}

void CBmpImage::FreeAlpha() {
  if (m_pAlpha) FreeBuffer(m_pAlpha);
  m_pAlpha = nullptr;
}

void CBmpImage::Close() {
  if (m_pRows) FreeBuffer(m_pRows);
  m_pRows = nullptr;
  FreeAlpha();
  m_FileHeader = {};
  m_InfoHeader = {};
  m_FileName.clear();
}

bool CBmpImage::Open(const std::string& path) {
  Close();
  CFileHandle file;
  if (!file.Open(path.c_str())) return false;

  // Headers: the file header, the 40-byte information header and, for the
  // bit-field check, the masks that follow it.
  BYTE head[kFileHeaderSize + kInfoHeaderSize + 12] = {};
  const uint32_t got = file.Read(head, 1, sizeof head);
  // Nothing has been stored yet, so the decoder is still as empty as Close() left it; later
  // refusals must call Close() themselves.
  if (got < kFileHeaderSize + kInfoHeaderSize) return false;
  m_FileHeader = {U16At(head), U32At(head + 2), U16At(head + 6), U16At(head + 8), U32At(head + 10)};
  const BYTE* info = head + kFileHeaderSize;
  m_InfoHeader.biSize = U32At(info);
  m_InfoHeader.biWidth = LONG(U32At(info + 4));
  m_InfoHeader.biHeight = LONG(U32At(info + 8));
  m_InfoHeader.biPlanes = U16At(info + 12);
  m_InfoHeader.biBitCount = U16At(info + 14);
  m_InfoHeader.biCompression = U32At(info + 16);
  m_InfoHeader.biSizeImage = U32At(info + 20);
  m_InfoHeader.biXPelsPerMeter = LONG(U32At(info + 24));
  m_InfoHeader.biYPelsPerMeter = LONG(U32At(info + 28));
  m_InfoHeader.biClrUsed = U32At(info + 32);
  m_InfoHeader.biClrImportant = U32At(info + 36);

  const int bits = m_InfoHeader.biBitCount;
  const LONG width = m_InfoHeader.biWidth, height = m_InfoHeader.biHeight;
  const DWORD headerSize = m_InfoHeader.biSize;
  bool ok = m_FileHeader.bfType == kBmpType && (bits == 8 || bits == 24 || bits == 32);
  // Sizes are trusted by nothing below: refuse what no picture of the game
  // has (top-down rows, empty or absurd sizes, headers shorter than 40 bytes).
  ok = ok && headerSize >= kInfoHeaderSize && headerSize <= 0x10000 && width > 0 && height > 0 &&
       width <= kMaxBitmapSide && height <= kMaxBitmapSide;
  // Only uncompressed rows are read; 32-bit files with a 108-byte header may
  // say BI_BITFIELDS with the masks of plain B, G, R, X bytes.
  if (ok && m_InfoHeader.biCompression != BI_RGB) {
    const BYTE* masks = info + kInfoHeaderSize;
    // The masks sit at file offset 54, so the whole 66-byte read must have succeeded before they
    // are compared.
    ok = m_InfoHeader.biCompression == BI_BITFIELDS && bits == 32 && headerSize >= kV4HeaderSize &&
         got == sizeof head && U32At(masks) == kRedMask && U32At(masks + 4) == kGreenMask &&
         U32At(masks + 8) == kBlueMask;
  }
  if (!ok) {
    Close();
    return false;
  }
  // The 0x10000 limit above keeps this cast and the offsets built on it well inside int32_t.
  const int32_t dataStart = kFileHeaderSize + int32_t(headerSize);
  // An 8-bit file's palette: "colours used" entries when that is 1..255, else 256.
  const DWORD colours = m_InfoHeader.biClrUsed;
  const int32_t paletteBytes = bits != 8 ? 0 : colours >= 1 && colours <= 255 ? int32_t(4 * colours) : kPaletteSize;
  // With a 40-byte header and 16 colours used, the palette spans bytes 54 to 117 and the rows
  // start at 118.
  const int32_t rowsStart = dataStart + paletteBytes;
  // A file without one whole row of its pixels is refused: its declared size
  // would only allocate zeros.
  const uint64_t filePitch = uint64_t(GetRowPitch(bits, width));
  if (uint64_t(file.GetSize()) < uint64_t(rowsStart) + filePitch) {
    LogPrintf("CBmpImage::Open() 画素の行がありません[file:%s][size:%dx%d][filesize:%u]", path.c_str(), int(width),
              int(height), unsigned(file.GetSize()));
    Close();
    return false;
  }

  if (bits == 8) {
    BYTE palette[kPaletteSize] = {};
    file.Seek(dataStart, 0);
    ReadZeroFilled(file, palette, size_t(paletteBytes));
    // Indices and output have separate pitches: a width of 5 takes 8 bytes of indices but 16 bytes
    // of 24-bit pixels.
    const size_t indexPitch = size_t(GetRowPitch(8, width));
    const size_t rowPitch = size_t(GetRowPitch(24, width));
    BYTE* indices = static_cast<BYTE*>(AllocBuffer(indexPitch * size_t(height) + 1));
    if (!indices || !AllocRows(rowPitch * size_t(height))) {
      // Close() knows only the members, so the temporary index buffer has to be freed here.
      if (indices) FreeBuffer(indices);
      Close();
      return false;
    }
    file.Seek(rowsStart, 0);
    ReadZeroFilled(file, indices, indexPitch * size_t(height));
    for (LONG y = 0; y < height; ++y) {
      const BYTE* in = indices + size_t(y) * indexPitch;
      BYTE* out = m_pRows + size_t(y) * rowPitch;
      for (LONG x = 0; x < width; ++x) {
        // Palette entries and 24-bit pixels both hold blue, green, red in that order; the entry's
        // fourth byte is dropped.
        const BYTE* entry = palette + 4 * in[x];
        out[3 * x] = entry[0];
        out[3 * x + 1] = entry[1];
        out[3 * x + 2] = entry[2];
      }
      std::memset(out + 3 * size_t(width), 0, rowPitch - 3 * size_t(width));
    }
    FreeBuffer(indices);
    // From here the getters and DrawToDC() must see the expanded depth; leaving 8 would give a
    // pitch too small for these rows.
    m_InfoHeader.biBitCount = 24;
  } else {
    const size_t size = size_t(GetRowPitch(bits, width)) * size_t(height);
    if (!AllocRows(size)) {
      Close();
      return false;
    }
    file.Seek(dataStart, 0);
    ReadZeroFilled(file, m_pRows, size);
  }
  file.Close();

  // The alpha plane beside the file: width x height bytes or none.
  CFileHandle alpha;
  if (alpha.Open(AlphaPlanePath(path).c_str())) {
    FreeAlpha();
    const size_t size = size_t(width) * size_t(height);
    m_pAlpha = static_cast<BYTE*>(AllocBuffer(size + 1));
    // The plane is asked for as one element of size bytes, so a short file does not yield 1 and
    // the partly filled buffer is dropped.
    if (m_pAlpha && alpha.Read(m_pAlpha, uint32_t(size), 1) != 1) FreeAlpha();
  } else {
    FreeAlpha();
  }
  m_FileName = path;
  return true;
}

bool CBmpImage::DrawToDC(HDC hdc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) {
  if (!IsLoaded()) return false;
  const SIZE size = GetSize();
  if (width == 0 && height == 0) {
    width = size.cx;
    height = size.cy;
  }
  BITMAPINFO bmi{};
  bmi.bmiHeader = m_InfoHeader;
  // The file may declare a longer header or BI_BITFIELDS; bmi holds only the 40-byte form, and
  // with BI_RGB GDI looks for no masks after it.
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biCompression = BI_RGB;
  // The rows are bottom-up, so GDI counts the source row from the bottom: 20 lines from ySrc 10 of
  // a 100-line picture start at 100 - 20 - 10 = 70.
  const int row = size.cy - height - ySrc;
  return SetDIBitsToDevice(hdc, xDest, yDest, DWORD(width), DWORD(height), xSrc, row, 0, UINT(size.cy), m_pRows, &bmi,
                           DIB_RGB_COLORS) != 0;
}
