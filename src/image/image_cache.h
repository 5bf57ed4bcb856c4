// CImageCache: loaded pictures shared by file name. Every caller asking for
// the same (file name, colour-keyed flag, colour key) gets the same
// CTiledTextureImage, loaded once (A8R8G8B8, managed pool) and destroyed
// when the last user gives it back. Names are compared byte for byte (no
// case folding, no path normalisation); the key must match even unkeyed.
// Not a singleton: each owner (game, scene system, choice window, message
// panel) has its own, and its scenes and objects load through it.
//
// Device loss needs nothing of the cache: each cached image registers
// itself for resets when it loads and rebuilds itself from its file with its
// colour key. An owner that pauses gives the video memory back with
// ReleaseAll (the entries, their counts and keys stay; the images draw
// nothing) and reloads with ReloadAll.
//
// Threads: any thread of the window (the layer manager loads ahead on its
// creation thread, the window thread draws). The list and the entries are
// under the cache's critical section. A load runs without it, so loads of
// different pictures overlap and hits are answered meanwhile; an Acquire of
// a key that is being loaded waits for that load and then shares its
// result, so one key is never loaded twice. ReloadAll holds the section for
// all its loads; Clear and ReleaseAll do not wait for loads still running
// (such a picture enters the list when its load ends). Users must not keep
// images past the cache's life, nor destroy it while an Acquire runs.
#pragma once

#include <list>
#include <string>

#include "foundation/critical_section.h"
#include "image/tiled_texture_image.h"

class CImageCache {
 public:
  struct Entry {
    int32_t refCount = 1;
    std::string fileName;
    bool colourKeyed = false;
    uint32_t colourKey = 0;
    CTiledTextureImage image;
  };

  CImageCache() = default;
  // Clear.
  virtual ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  // The shared image with one more reference; null when the file cannot be
  // loaded (nothing is cached; the next Acquire tries again).
  CTiledTextureImage* Acquire(const std::string& fileName, bool colourKeyed, uint32_t colourKey);
  // One reference back; at 0 the image is released and its entry destroyed.
  // An image the cache did not hand out is ignored.
  void Release(CTextureImage* image);
  // Releases every cached image's textures; entries stay.
  void ReleaseAll();
  // Loads every cached image again from its entry; failures leave it empty.
  void ReloadAll();
  // Destroys every entry, whatever its count.
  void Clear();

  // For tests: the entries, and an image's count (0 when not cached).
  size_t GetCount();
  int32_t GetRefCount(CTextureImage* image);

 private:
  // A load in progress, waited on by Acquire calls of the same key.
  struct Loading;

  Entry* Find(const std::string& fileName, bool colourKeyed, uint32_t colourKey);
  Loading* FindLoading(const std::string& fileName, bool colourKeyed, uint32_t colourKey);

  std::list<Entry*> m_Entries;  // in creation order
  std::list<Loading*> m_Loading;
  CCriticalSection m_Lock;
};
