// The per-window movie graph users and their registry.
#include "sound/direct_show_user.h"

#include "foundation/com_init.h"

CDirectShowUser::CDirectShowUser(HWND owner) : m_hOwner(owner) { CoInitializeThread(); }

CDirectShowUser::~CDirectShowUser() { CoUninitializeThread(); }

// Needs COM on the calling thread, which the constructor provides only for the thread that created
// this user. The user keeps no pointer to the graph, so each non-null result must come back
// through ReleaseFilterGraph or be released by the caller.
IGraphBuilder* CDirectShowUser::CreateFilterGraph() {
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph)))) {
    return nullptr;
  }
  return graph;
}

void CDirectShowUser::ReleaseFilterGraph(IGraphBuilder* graph) {
  if (graph) graph->Release();
}

CDirectShowUserRegistry* CDirectShowUserRegistry::GetInstance() {
  CCriticalLock lock(&GetSingletonLock());
  // The per-thread COM counts are made first, so they outlive the users the
  // registry deletes at exit.
  GetCoInitializeCount();
  static CDirectShowUserRegistry s_registry;
  return &s_registry;
}

CDirectShowUserRegistry::~CDirectShowUserRegistry() {
  CCriticalLock lock(&m_Section);
  for (CDirectShowUser* user : m_Users) delete user;
  m_Users.clear();
}

// The section is held from the search to the push_back, so two threads adding the same window
// leave one user. The COM use is counted only when a user is made: a repeated Add from another
// thread counts nothing there.
bool CDirectShowUserRegistry::Add(HWND window) {
  CCriticalLock lock(&m_Section);
  for (CDirectShowUser* user : m_Users)
    if (user->GetOwner() == window) return true;
  m_Users.push_back(new CDirectShowUser(window));
  return true;
}

CDirectShowUser* CDirectShowUserRegistry::Find(HWND window) {
  CCriticalLock lock(&m_Section);
  for (CDirectShowUser* user : m_Users)
    if (user->GetOwner() == window) return user;
  return nullptr;
}
