// Image files: IImageFile, the decoder interface every picture is read
// through; CImageFile, the front that picks the decoder by the extension
// ("bmp" in any letter case; nothing else opens); CBmpImage, the decoder of
// uncompressed BMP files of 8, 24 or 32 bits per pixel with an optional
// ".alp" alpha plane beside them.
//
// Decoded rows are the file's own order: the first row in memory is the
// bottom row of the picture, GetPitch bytes apart (padded to 4 bytes). 8-bit
// files come out as 24-bit rows (the palette expanded, spare row bytes 0).
// The alpha plane runs the other way: its first row is the top row, one byte
// a pixel, width bytes a row, 255 opaque.
//
// Files are opened through CFileHandle, loose or out of an archive. What is
// read (all little-endian): the file header ("BM"), the information header
// (header size, width, height, bit count, compression, colours used), the
// palette of an 8-bit file (at 14 + header size: 4 bytes an entry, as many
// entries as "colours used" says when that is 1..255, else 256) and the rows
// (at 14 + header size, after the palette for 8-bit files; the data offset
// field is not read). Refused (Open false, decoder
// empty): another type, a header size below 40, a header cut short, a width
// or height <= 0 or above kMaxBitmapSide, a bit count other than 8, 24 and
// 32, a compression other than BI_RGB, except BI_BITFIELDS in a 32-bit file
// with a header of 108 bytes or more whose masks are the standard 8-8-8
// (red 0x00FF0000, green 0x0000FF00, blue 0x000000FF), and a file that ends
// before its first whole row (logged). Rows that end early after that are
// accepted; the missing bytes are 0, as are palette entries past the palette.
//
// The ".alp" path is the BMP's directory, "\", its name without extension
// and ".alp", with "/" turned to "\" and repeated backslashes collapsed (a
// leading pair kept). Only its first width x height bytes are read; a
// missing or shorter file means no plane. A decoder is
// used by one thread at a time; its data live until the next Open or Close.
#pragma once

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/win_types.h"

// The largest width or height a BMP may declare.
constexpr int kMaxBitmapSide = 16384;

class IImageFile {
 public:
  // True when rows were decoded.
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  // Bottom row first; null when nothing is decoded.
  virtual const BYTE* GetBits() = 0;
  // Top row first; null without a plane.
  virtual const BYTE* GetAlphaBits() = 0;
  virtual int GetBitsPerPixel() = 0;
  virtual SIZE GetSize() = 0;
  virtual int GetPitch() = 0;
  // 0 without a plane.
  virtual int GetAlphaPitch() = 0;
  // Draws rows (source position top-down; 0 x 0 draws the whole picture);
  // true when the device context took a line.
  virtual bool DrawToDC(HDC hdc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) = 0;
  virtual bool IsLoaded() = 0;
  // The path of the last successful Open.
  virtual std::string GetFileName() = 0;
  virtual ~IImageFile() = default;
};

class CImageFile : public IImageFile {
 public:
  CImageFile() = default;
  ~CImageFile() override { Close(); }
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;

  // Deletes an earlier decoder, makes one for a ".bmp" path and opens it;
  // a decoder whose Open failed stays (empty) until the next Open or Close.
  bool Open(const std::string& path) override;
  void Close() override;
  const BYTE* GetBits() override { return m_pDecoder ? m_pDecoder->GetBits() : nullptr; }
  const BYTE* GetAlphaBits() override { return m_pDecoder ? m_pDecoder->GetAlphaBits() : nullptr; }
  int GetBitsPerPixel() override { return m_pDecoder ? m_pDecoder->GetBitsPerPixel() : 0; }
  SIZE GetSize() override { return m_pDecoder ? m_pDecoder->GetSize() : SIZE{0, 0}; }
  int GetPitch() override { return m_pDecoder ? m_pDecoder->GetPitch() : 0; }
  int GetAlphaPitch() override { return m_pDecoder ? m_pDecoder->GetAlphaPitch() : 0; }
  bool DrawToDC(HDC hdc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) override {
    return m_pDecoder && m_pDecoder->DrawToDC(hdc, xDest, yDest, xSrc, ySrc, width, height);
  }
  bool IsLoaded() override { return m_pDecoder && m_pDecoder->IsLoaded(); }
  std::string GetFileName() override { return m_pDecoder ? m_pDecoder->GetFileName() : std::string(); }

 private:
  IImageFile* m_pDecoder = nullptr;
};

// The BMP file header as read.
struct BmpFileHeader {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};

class CBmpImage : public IImageFile {
 public:
  CBmpImage();
  ~CBmpImage() override { Close(); }
  CBmpImage(const CBmpImage&) = delete;
  CBmpImage& operator=(const CBmpImage&) = delete;

  bool Open(const std::string& path) override;
  void Close() override;
  const BYTE* GetBits() override { return m_pRows; }
  const BYTE* GetAlphaBits() override { return m_pAlpha; }
  int GetBitsPerPixel() override { return m_InfoHeader.biBitCount; }
  SIZE GetSize() override { return SIZE{m_InfoHeader.biWidth, m_InfoHeader.biHeight}; }
  int GetPitch() override { return GetRowPitch(m_InfoHeader.biBitCount, m_InfoHeader.biWidth); }
  int GetAlphaPitch() override { return m_pAlpha ? GetAlphaRowPitch(m_InfoHeader.biWidth) : 0; }
  bool DrawToDC(HDC hdc, int xDest, int yDest, int xSrc, int ySrc, int width, int height) override;
  bool IsLoaded() override { return m_pRows != nullptr; }
  std::string GetFileName() override { return m_FileName; }

  // Bytes of a row: width, 3 x width or 4 x width for 8, 24 or 32 bits (0
  // for another depth), rounded up to a multiple of 4.
  virtual int GetRowPitch(int bitsPerPixel, int width);
  virtual int GetAlphaRowPitch(int width) { return width; }

  // The ".alp" path that belongs to a BMP path.
  static std::string AlphaPlanePath(const std::string& path);

 private:
  // Frees the rows and allocates size + 1 bytes; false when that fails.
  bool AllocRows(size_t size);
  void FreeAlpha();

  BmpFileHeader m_FileHeader;
  BITMAPINFOHEADER m_InfoHeader;
  BYTE* m_pRows;
  BYTE* m_pAlpha;
  std::string m_FileName;
};
