#include "scenes/game/flow_picture.h"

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
