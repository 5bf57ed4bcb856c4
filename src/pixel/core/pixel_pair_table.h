// Format-pair dispatch tables for the blit families.
//
// A family supplies a cell template Cell<Dst, Src> with a static function
// Run; PixelPairTable<Cell> is the 10 x 10 table of &Cell<Dst, Src>::Run in
// the order of PIXEL_FORMAT_LIST (outer: destination, inner: source), so
// rows and columns cannot drift from the format list. Find answers null for a
// code outside the ten, so a dispatcher returns false without calling any
// worker or touching any pixel:
//
//   template <class D, class S> struct ConvertCell {
//     static bool Run(const BlitParams& p) { return BltConvertWorker<D, S>(p); }
//   };
//   bool BltConvert(BlitParams p) {
//     auto fn = PixelPairTable<ConvertCell>::Find(p.dstFormat, p.srcFormat);
//     return fn && fn(p);
//   }
#pragma once

#include <cstdint>

#include "pixel/core/pixel_format.h"

template <template <class D, class S> class Cell>
struct PixelPairTable {
  using Fn = decltype(&Cell<FmtR8G8B8, FmtR8G8B8>::Run);

 private:
  template <class D, class List>
  struct Row;
  template <class D, class... S>
  struct Row<D, PixelFormatList<S...>> {
    static constexpr Fn kCells[sizeof...(S)] = {&Cell<D, S>::Run...};
  };
  template <class List>
  struct Table;
  template <class... D>
  struct Table<PixelFormatList<D...>> {
    static constexpr const Fn* kRows[sizeof...(D)] = {Row<D, AllPixelFormats>::kCells...};
  };

 public:
  // The worker of (dstFormat, srcFormat), or null when either code is not one of the ten.
  static Fn Find(int32_t dstFormat, int32_t srcFormat) {
    const int d = PixelFormatIndex(dstFormat);
    const int s = PixelFormatIndex(srcFormat);
    if (d < 0 || s < 0) return nullptr;
    return Table<AllPixelFormats>::kRows[d][s];
  }
  // The cell at list positions (dstIndex, srcIndex), both 0..9.
  static Fn At(int dstIndex, int srcIndex) { return Table<AllPixelFormats>::kRows[dstIndex][srcIndex]; }
};

// Calls Fn<Fmt> for each of the ten formats, in list order (compile-time loop
// for tests and tables): ForEachPixelFormat([](auto fmt) { using F = decltype(fmt); ... }).
template <class Fn>
void ForEachPixelFormat(Fn&& fn) {
  [&]<class... F>(PixelFormatList<F...>) { (fn(F{}), ...); }(AllPixelFormats{});
}
// Calls fn(D{}, S{}) for each of the 100 pairs, destination first.
template <class Fn>
void ForEachPixelPair(Fn&& fn) {
  ForEachPixelFormat([&](auto d) { ForEachPixelFormat([&](auto s) { fn(d, s); }); });
}
