// GDI of the platform layer: fonts, device contexts and DIB sections, text
// measured and drawn with FreeType glyphs into memory.
//
// Objects: fonts (CreateFontA), DIB sections (CreateDIBSection) and device
// contexts (GetDC, CreateCompatibleDC) are handles of one process-wide table.
// DeleteObject refuses (FALSE) an object that is selected into a device
// context, a stale handle and a device context; stock objects (the default
// font and the 1 x 1 bitmap a new memory context holds) survive DeleteObject.
// A bitmap is selected into one memory context at a time; the screen context
// takes no bitmap.
//
// Fonts: CreateFontA resolves the face once: "ＭＳ ゴシック", "ＭＳ Ｐゴシック",
// "ＭＳ 明朝" and "ＭＳ Ｐ明朝" are the IPA faces IPAGothic, IPAPGothic,
// IPAMincho and IPAPMincho; any other name goes to fontconfig as a family
// with lang=ja. No font file at all makes CreateFontA return null (logged).
// Sizes follow GDI's rule for TrueType faces:
//   cell height h: h > 0 as given; h < 0 is an em of -h pixels and the cell is
//     round(-h * (winAscent + winDescent) / unitsPerEm); h = 0 is 16. Heights,
//     widths and horizontal ems beyond 2048 pixels are cut to 2048.
//   em (pixels per em, vertical) = floor(h * unitsPerEm / (winAscent + winDescent)),
//     at least 1 (winAscent and winDescent of the OS/2 table; the hhea
//     ascender and descender stand in for a face without one). Rounding down
//     keeps the face's whole height, winAscent + winDescent, inside the cell.
//   ascent = round((h + (winAscent - winDescent) * em / unitsPerEm) / 2): the
//     baseline is ascent pixels below the cell top, centring the room the
//     rounded em leaves; a glyph reaching winAscent or winDescent inks at most
//     a faint anti-aliased row beyond the cell.
//   width 0: the horizontal em equals the vertical one; width w > 0 scales it
//     so the average character width (OS/2 xAvgCharWidth, half an em without
//     one) becomes w: round(w * unitsPerEm / xAvgCharWidth).
//   advance of a character = its design advance at the horizontal em, rounded
//     to a whole pixel (+1 for a synthetic bold); glyphs are placed at whole
//     pixels, so a string measures exactly as it draws.
//   weight >= FW_SEMIBOLD emboldens the outlines by one pixel; italic slants
//     them. Escapement, orientation, underline and strike-out are accepted and
//     not drawn; the character set and precision arguments do not change the
//     choice of face.
// Text is Shift-JIS (code page 932); bytes that do not decode draw as '?'.
//
// Coverage: glyphs are greyscale anti-aliased (the same coverage in the three
// colour channels) while the process font-smoothing flag is on
// (SystemParametersInfoA SPI_SETFONTSMOOTHING, platform/win32/window.h) and the
// font's quality is not NONANTIALIASED_QUALITY; otherwise binary (0 or full).
// A pixel under coverage c (0..255) becomes (dst * (255 - c) + text * c + 127) / 255
// per channel; bits outside the bitmap's colour masks are written 0.
// TextOutA puts the cell's top at y; in OPAQUE mode it first fills the text's
// extent (cx x cell height from (x, y)) with the background colour. Drawing is
// clipped to the selected bitmap; a context without a DIB section (the screen,
// a memory context holding its stock bitmap) measures but draws nothing.
//
// Threads: every call may be made from any thread. The object table has one
// lock; FreeType and fontconfig are used under a second lock, so worker
// threads measure and draw at the same time as the window thread (glyphs are
// rendered one at a time). One device context is used by one thread at a time.
// Drawing is immediate: GdiFlush has nothing to wait for.
#pragma once

#include "platform/win32/win_types.h"
#include "platform/win32/window.h"

typedef DWORD COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Character sets, precisions, qualities, pitch and family.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// GetDeviceCaps indices.
#define BITSPIXEL 12
#define PLANES 14
#define VREFRESH 116

// DIB sections.
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps its 40-byte size");

// The bytes of one row of a DIB of width pixels at bitCount bits a pixel: a
// row always takes a whole number of 4-byte words.
inline int DibPitch(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// With BI_BITFIELDS the red, green and blue masks (three DWORDs) follow the
// 40-byte header, in the place of bmiColors.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// Fonts. Null when no font file can be found for any face.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);

// Objects. SelectObject returns the previously selected object of that kind,
// or null when the object cannot be selected (stale handle, a bitmap already
// selected elsewhere or into the screen context).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// Device contexts. GetDC gives a new context on the screen, or on a window's
// client area (null with ERROR_INVALID_WINDOW_HANDLE for a window that does
// not exist); ReleaseDC answers 1 for such a context, 0 for anything else.
// BeginPaint hands out the same window contexts. CreateCompatibleDC makes a memory context holding the stock
// 1 x 1 bitmap; DeleteDC deletes either kind.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// BITSPIXEL: the current display mode's depth (a context over another layer's
// pixels: their depth); PLANES: 1; VREFRESH: the display mode's refresh rate
// (0 for a memory context); any other index or a bad context 0.
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();

// Brushes: the stock black brush (BLACK_BRUSH, platform/win32/window.h) is the
// only one; GetStockObject answers null for any other index. SelectObject of
// the brush answers the previously selected brush (null at first).
HGDIOBJ GetStockObject(int index);
// PATCOPY fills the rectangle with the selected brush: on a window context the
// window's client area (platform/win32/window.h FillWindowRect), on a memory
// context the selected bitmap's pixels (clipped). FALSE for another operation,
// without the brush, or on the screen context.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Text. The colour setters return the previous colour (CLR_INVALID for a bad
// context); SetBkMode the previous mode (0 for a bad context or mode).
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
int SetBkMode(HDC hdc, int mode);
// cx: the sum of the characters' advances; cy: the cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);

// DIB sections: 24 bits (BI_RGB), 16 and 32 bits (BI_RGB, or BI_BITFIELDS with
// three contiguous, non-overlapping masks of 1 to 8 bits each); top-down
// (negative height) or bottom-up. The memory is zeroed and lives until
// DeleteObject. Null for any other description, a file-mapping section or a
// size above 1 GiB.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
// Copies rows of a bottom-up 24- or 32-bit BI_RGB picture into the bitmap
// selected into hdc: the picture's lines startScan .. startScan + lines - 1
// (counted from its bottom) are given in bits; the source rectangle (xSrc,
// ySrc, width, height) has its origin at the picture's bottom-left and lands
// with its top-left at (xDest, yDest), clipped. Returns the number of lines
// given, 0 when nothing can be copied (other formats, no bitmap).
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                      int ySrc, UINT startScan, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT usage);

// The intersection of two rectangles (right and bottom exclusive); FALSE and
// an all-zero result when it is empty.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);

namespace gdi {

// A memory context over pixels another layer owns (a DirectDraw surface hands
// one out from its GetDC): text is measured and drawn into them as into a DIB
// section. 16, 24 or 32 bits a pixel, top-down rows of pitch bytes, masks as
// for CreateDIBSection. Null for any other description. The bits must outlive
// the context; DeleteMemoryDc (or DeleteDC) ends it.
struct MemoryDcPixels {
  BYTE* bits;
  LONG width;
  LONG height;
  LONG pitch;
  int bitsPerPixel;
  DWORD redMask;
  DWORD greenMask;
  DWORD blueMask;
};
HDC CreateMemoryDc(const MemoryDcPixels& pixels);
// False for a context that is not a live context made by CreateMemoryDc.
bool GetMemoryDcPixels(HDC dc, MemoryDcPixels* pixels);
void DeleteMemoryDc(HDC dc);

}  // namespace gdi
