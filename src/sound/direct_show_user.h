// The per-window users of the movie graph: each window that plays movies has
// one CDirectShowUser, which counts a COM use for the thread that registered
// it (the movie graph needs COM on that thread) and makes and releases the
// window's filter graphs.
//
// CDirectShowUserRegistry is a process-wide singleton; its list is guarded by
// its own section, so any thread may call it. Users stay until the process
// ends (the registry's destructor deletes those left). A user's COM use ends
// in its destructor, on the thread that runs it.
#pragma once

#include <vector>

#include "foundation/critical_section.h"
#include "platform/dshow/dshow.h"

class CDirectShowUser {
 public:
  // Counts a COM use for the calling thread (CoInitializeThread).
  explicit CDirectShowUser(HWND owner);
  virtual ~CDirectShowUser();
  CDirectShowUser(const CDirectShowUser&) = delete;
  CDirectShowUser& operator=(const CDirectShowUser&) = delete;

  HWND GetOwner() const { return m_hOwner; }
  // A new graph with one reference for the caller; null when COM refuses it.
  IGraphBuilder* CreateFilterGraph();
  // Releases the caller's reference; null does nothing.
  void ReleaseFilterGraph(IGraphBuilder* graph);

 private:
  HWND m_hOwner;
};

class CDirectShowUserRegistry {
 public:
  static CDirectShowUserRegistry* GetInstance();
  ~CDirectShowUserRegistry();
  CDirectShowUserRegistry(const CDirectShowUserRegistry&) = delete;
  CDirectShowUserRegistry& operator=(const CDirectShowUserRegistry&) = delete;

  // Adds a user for the window unless it has one; true.
  bool Add(HWND window);
  // The window's user, or null.
  CDirectShowUser* Find(HWND window);

 private:
  CDirectShowUserRegistry() = default;

  std::vector<CDirectShowUser*> m_Users;
  CCriticalSection m_Section;
};
