// The shared cache of drawable images that the main object holds and hands to
// both script players. Until the image layer provides it, it is an empty
// object: nothing is cached.
#pragma once

class CImageCache {
 public:
  CImageCache() = default;
  virtual ~CImageCache() = default;
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;
};
