// The movie renderer on its own: the media types it takes, the sizes it
// refuses before reading any picture, and the samples it copies or skips.
#include "movie_fixture.h"

namespace {

using namespace movie_test;

using TextureRendererTest = MoviePlayerTest;

// A sample of the given bytes; GetPointer fails when told to.
class FakeSample : public IMediaSample {
 public:
  // An empty sample still has a buffer (of one byte), as a real one would.
  explicit FakeSample(std::vector<BYTE> bytes, bool pointerFails = false)
      : m_Length(LONG(bytes.size())), m_Bytes(std::move(bytes)), m_PointerFails(pointerFails) {
    if (m_Bytes.empty()) m_Bytes.push_back(0);
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** buffer) override {
    *buffer = m_PointerFails ? nullptr : m_Bytes.data();
    return m_PointerFails ? E_FAIL : S_OK;
  }
  LONG GetSize() override { return m_Length; }
  LONG GetActualDataLength() override { return m_Length; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override {
    *start = *end = 0;
    return S_OK;
  }

 private:
  LONG m_Length;
  std::vector<BYTE> m_Bytes;
  bool m_PointerFails;
};

CMediaType VideoType(LONG width, LONG height, ULONG formatLength = sizeof(VIDEOINFOHEADER)) {
  CMediaType type;
  type.majortype = MEDIATYPE_Video;
  type.subtype = MEDIASUBTYPE_RGB24;
  type.formattype = FORMAT_VideoInfo;
  VIDEOINFOHEADER info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = 24;
  std::vector<BYTE> block(formatLength, 0);
  std::memcpy(block.data(), &info, std::min<size_t>(formatLength, sizeof(info)));
  type.SetFormat(block.data(), formatLength);
  return type;
}

std::unique_ptr<CTextureRenderer> MakeRenderer() {
  HRESULT hr = E_FAIL;
  auto renderer = std::make_unique<CTextureRenderer>(&hr);
  EXPECT_EQ(hr, S_OK);
  return renderer;
}

TEST_F(TextureRendererTest, TakesRgb24VideoOnly) {
  const GUID other = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  struct Case {
    const char* name;
    GUID major, sub, format;
    HRESULT want;
  };
  const Case cases[] = {
      {"RGB24 video", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, S_OK},
      {"another format block", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, other, E_INVALIDARG},
      {"not video", other, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, E_FAIL},
      {"another subtype", MEDIATYPE_Video, other, FORMAT_VideoInfo, E_FAIL},
  };
  auto renderer = MakeRenderer();
  for (const Case& c : cases) {
    CMediaType type = VideoType(16, 16);
    type.majortype = c.major;
    type.subtype = c.sub;
    type.formattype = c.format;
    EXPECT_EQ(renderer->CheckMediaType(&type), c.want) << c.name;
  }
}

TEST_F(TextureRendererTest, RefusesSizesOutOfBoundsBeforeReadingAnyPicture) {
  struct Case {
    const char* name;
    LONG width, height;
    ULONG formatLength;
    bool accepted;
  };
  const Case cases[] = {
      {"small, bottom-up", 5, 7, sizeof(VIDEOINFOHEADER), true},
      {"small, top-down", 5, -7, sizeof(VIDEOINFOHEADER), true},
      {"at the limit", CTextureRenderer::kMaxMovieSide, 2, sizeof(VIDEOINFOHEADER), true},
      {"zero width", 0, 7, sizeof(VIDEOINFOHEADER), false},
      {"zero height", 5, 0, sizeof(VIDEOINFOHEADER), false},
      {"negative width", -5, 7, sizeof(VIDEOINFOHEADER), false},
      {"too wide", CTextureRenderer::kMaxMovieSide + 1, 7, sizeof(VIDEOINFOHEADER), false},
      {"too high", 5, CTextureRenderer::kMaxMovieSide + 1, sizeof(VIDEOINFOHEADER), false},
      {"the most negative height", 5, LONG(INT_MIN), sizeof(VIDEOINFOHEADER), false},
      {"the widest", LONG(INT_MAX), 7, sizeof(VIDEOINFOHEADER), false},
      {"a short format block", 5, 7, sizeof(VIDEOINFOHEADER) - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto renderer = MakeRenderer();
    CMediaType type = VideoType(c.width, c.height, c.formatLength);
    LogCapture log;
    const HRESULT hr = renderer->SetMediaType(&type);
    EXPECT_EQ(SUCCEEDED(hr), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(renderer->GetVideoWidth(), c.width);
      EXPECT_EQ(renderer->GetVideoHeight(), std::abs(c.height));
      EXPECT_EQ(renderer->GetSourcePitch(), (c.width * 3 + 3) / 4 * 4);
    } else {
      EXPECT_EQ(log.Count(), 1u);
      EXPECT_EQ(renderer->GetVideoWidth(), 0);
      // Without a size no sample is read.
      FakeSample sample(std::vector<BYTE>(16, 0x55));
      EXPECT_EQ(renderer->DoRenderSample(&sample), E_FAIL);
      EXPECT_FALSE(renderer->GetTexture()->IsValid());
    }
  }
}

TEST_F(TextureRendererTest, CopiesWholeSamplesAndSkipsShortOnes) {
  const int w = 5, h = 7, pitch = 16;
  auto renderer = MakeRenderer();
  CMediaType type = VideoType(w, h);
  ASSERT_EQ(renderer->SetMediaType(&type), S_OK);
  // Sample n: pixel (x, r) of sample row r holds B = n, G = x * 40, R = r * 30;
  // the row padding holds 0xEE, which must not show.
  auto sampleBytes = [&](int n, size_t length) {
    std::vector<BYTE> b(size_t(pitch) * h, 0xEE);
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) {
        BYTE* p = &b[size_t(r) * pitch + x * 3];
        p[0] = BYTE(n), p[1] = BYTE(x * 40), p[2] = BYTE(r * 30);
      }
    // A buffer of exactly `length` bytes, so a read past it is caught.
    b.resize(std::max(length, b.size()), 0xEE);
    return std::vector<BYTE>(b.begin(), b.begin() + length);
  };
  auto expectSample = [&](CD3DTexture* t, int n) {
    const TexturePixels p = ReadTexture(t);
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 8);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int r = h - 1 - y;  // the sample's first row is the bottom one
        const uint32_t want = x < w && y < h ? 0xFF000000u | uint32_t(r * 30) << 16 | uint32_t(x * 40) << 8 | n : 0;
        ASSERT_EQ(p.At(x, y), want) << "at " << x << ", " << y;
      }
  };
  CD3DTexture* first = renderer->GetTexture();
  EXPECT_EQ(ReadTexture(first).px, std::vector<uint32_t>(64, 0));
  FakeSample one(sampleBytes(1, pitch * h));
  ASSERT_EQ(renderer->DoRenderSample(&one), S_OK);
  CD3DTexture* second = renderer->GetTexture();
  EXPECT_NE(second, first);
  EXPECT_EQ(ReadTexture(second).px, std::vector<uint32_t>(64, 0));  // written next
  FakeSample two(sampleBytes(2, pitch * h));
  ASSERT_EQ(renderer->DoRenderSample(&two), S_OK);
  ASSERT_EQ(renderer->GetTexture(), first);
  expectSample(first, 1);

  // Samples that cannot be read whole change nothing: no texture flips, no
  // byte past the end is read (the buffers end where the sample does).
  struct Bad {
    const char* name;
    size_t length;
    bool pointerFails;
  };
  const Bad bad[] = {
      {"one byte short", size_t(pitch * h - 1), false},
      {"half a picture", size_t(pitch * h / 2), false},
      {"empty", 0, false},
      {"no pointer", size_t(pitch * h), true},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    FakeSample sample(sampleBytes(9, b.length), b.pointerFails);
    LogCapture log;
    EXPECT_EQ(renderer->DoRenderSample(&sample), E_FAIL);
    EXPECT_EQ(renderer->GetTexture(), first);
    expectSample(first, 1);
    expectSample(second, 2);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.size(), b.pointerFails ? 0u : 1u);
    if (!b.pointerFails && !lines.empty()) {
      EXPECT_EQ(lines[0], "CTextureRenderer::DoRenderSample() サンプルが短すぎます[length:" + std::to_string(b.length) +
                              "][need:112]");
    }
  }
  // A longer sample is read up to the picture.
  FakeSample longer(sampleBytes(3, pitch * h + 100));
  ASSERT_EQ(renderer->DoRenderSample(&longer), S_OK);
  expectSample(renderer->GetTexture(), 2);
  expectSample(first, 3);
}

}  // namespace
