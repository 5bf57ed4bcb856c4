#include "platform/win32/shell.h"

#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win32/host_path.h"

namespace {

// Blocks carry their size in front so that GetSize can answer.
class ShellMalloc : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  void* Alloc(SIZE_T size) override {
    auto* p = static_cast<SIZE_T*>(malloc(sizeof(SIZE_T) * 2 + size));
    if (!p) return nullptr;
    p[0] = size;
    return p + 2;
  }
  void* Realloc(void* block, SIZE_T size) override {
    if (!block) return Alloc(size);
    auto* p = static_cast<SIZE_T*>(realloc(static_cast<SIZE_T*>(block) - 2, sizeof(SIZE_T) * 2 + size));
    if (!p) return nullptr;
    p[0] = size;
    return p + 2;
  }
  void Free(void* block) override {
    if (block) free(static_cast<SIZE_T*>(block) - 2);
  }
  SIZE_T GetSize(void* block) override { return block ? static_cast<SIZE_T*>(block)[-2] : 0; }
  int DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}
};

ShellMalloc g_shellMalloc;

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string AppDataHostPath() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  return HomeDirectory() + "/.local/share";
}

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* malloc) {
  if (!malloc) return E_INVALIDARG;
  *malloc = &g_shellMalloc;
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (folder != CSIDL_APPDATA) return E_INVALIDARG;
  // One item holding the folder's Windows path, then the terminating empty item.
  std::string path = win32::HostToWindowsPath(AppDataHostPath());
  size_t itemSize = sizeof(USHORT) + path.size() + 1;
  auto* bytes = static_cast<BYTE*>(g_shellMalloc.Alloc(itemSize + sizeof(USHORT)));
  if (!bytes) return E_OUTOFMEMORY;
  USHORT cb = static_cast<USHORT>(itemSize);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof cb, path.c_str(), path.size() + 1);
  USHORT end = 0;
  std::memcpy(bytes + itemSize, &end, sizeof end);
  *list = reinterpret_cast<LPITEMIDLIST>(bytes);
  return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  std::memcpy(&cb, bytes, sizeof cb);
  if (cb <= sizeof cb) {
    path[0] = '\0';
    return FALSE;
  }
  const char* text = reinterpret_cast<const char*>(bytes + sizeof cb);
  size_t len = strnlen(text, cb - sizeof cb);
  if (len >= MAX_PATH) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, text, len);
  path[len] = '\0';
  return TRUE;
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  std::string title;
  if (ofn && ofn->lpstrTitle) win32::SjisToUtf8(ofn->lpstrTitle, &title);
  fprintf(stderr, "GetOpenFileNameA(\"%s\"): no file dialog on this platform; answered cancelled\n",
          title.c_str());
  return FALSE;
}

DWORD CommDlgExtendedError() { return 0; }
