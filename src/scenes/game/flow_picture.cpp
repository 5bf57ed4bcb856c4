/*
 * Picture loading for the game scenes, either into a new object or into one the caller already
 * holds, plus the building of numbered file names.
 */
#include "scenes/game/flow_picture.h"

#include <cstdio>

#include "foundation/logger.h"

std::unique_ptr<CTiledTextureImage> LoadFlowPicture(const std::string& file) {
  if (file.empty()) return nullptr;
  auto image = std::make_unique<CTiledTextureImage>();
  if (!image->LoadFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    LogPrintf("LoadFlowPicture() 画像の読み込みに失敗[file:%s]", file.c_str());
    return nullptr;
  }
  return image;
}

bool LoadMenuPicture(CTiledTextureImage& image, const char* name) {
  image.Release();
  return image.LoadFromFile(name, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

std::string NumberedName(const char* pattern, int number) {
  char name[64];
  // The pattern must take exactly one int; names longer than 63 characters are cut.
  std::snprintf(name, sizeof name, pattern, number);
  return name;
}
