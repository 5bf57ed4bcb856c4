// Opens the data files that the script player will soon need on a background
// thread of the lowest priority, so that reading and unpacking is done ahead.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "files/file_handle.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/thread.h"

class CPreloadThread : public CThread {
 public:
  struct CPreloadRequest {
    bool unused = true;
    bool opened = false;
    int32_t useCount = 0;
    std::string name;
    CFileImpl file;
  };

  CPreloadThread();
  ~CPreloadThread() override;

  // Queues a file to open; an empty name is refused, a name already queued is kept once.
  bool Request(const std::string& name);
  // Drops every request nobody took, opened or not.
  void DiscardUnused();
  // Gives back a file taken from a request; the request goes once its use count
  // falls below 1.
  void Release(IFile* file);
  void ClearAll();

  // Requests queued, and those the thread has not opened yet.
  int32_t GetRequestCount();
  int32_t GetUnopenedCount();
  // Whether a request for exactly this name is queued.
  bool HasRequest(const std::string& name);

  void ThreadProc() override;
  void OnStopRequested() override;

 private:
  std::list<std::unique_ptr<CPreloadRequest>> m_Requests;
  CCriticalSection m_Lock;
  CEvent m_RequestEvent;
  uint32_t m_OwnerThreadId;
};

// The preload thread (started on first use).
CPreloadThread* GetPreloadThread();

// Asks the preload thread to open a file ahead (nothing for an empty name).
void PreloadFile(const std::string& path);
