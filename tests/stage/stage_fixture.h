// The device fixture of the display-object tests: an owner holding an image
// cache, the configuration link with the effects setting, pictures written
// as BMP + alpha plane, frames drawn over a cleared back buffer and read
// back, and PNG copies where STAGE_FRAME_PNG says (a folder).
#pragma once

#include <cstdlib>
#include <string>

#include "files/system_data.h"
#include "image/image_cache.h"
#include "stage/script_object.h"
#include "ui/ui_fixture.h"

class CacheOwner : public IScriptObjectOwner {
 public:
  CImageCache* GetImageCache() override { return &cache; }
  CImageCache cache;
};

class StageOnDevice : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    m_Config.ConfigData.assign(CSystemData::kConfigData, 0);
    m_Config.ConfigData[1] = 1;
  }
  void TearDown() override {
    m_Owner.cache.Clear();
    UiOnDevice::TearDown();
  }
  // A solid picture of one colour, opaque.
  void WriteSolid(const std::string& name, int w, int h, uint32_t rgb) {
    WritePicture(name, w, h, [rgb](int, int) { return rgb; }, [](int, int) { return 255; });
  }
  void Link(CScriptObject& o) {
    o.SetConfig(&m_Config);
    o.SetOwner(&m_Owner);
  }
  // Clears to the background, draws, presents nothing; the frame's pixels.
  template <class DrawFn>
  std::vector<uint32_t> DrawFrame(DrawFn draw, uint32_t background = 0xFF000000u) {
    m_pDevice->ClearTarget(background);
    m_pDevice->BeginScene();
    draw();
    m_pDevice->EndScene();
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    m_Width = int(w);
    return px;
  }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y * m_Width + x)] & 0xFFFFFFu; }
  void Save(const std::string& name) {
    const char* folder = std::getenv("STAGE_FRAME_PNG");
    if (!folder) return;
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    raster::WritePng(std::string(folder) + "/" + name + ".png", px.data(), int(w), int(h), int(w) * 4, false);
  }

  CSystemData m_Config;
  CacheOwner m_Owner;
  int m_Width = 0;
};
