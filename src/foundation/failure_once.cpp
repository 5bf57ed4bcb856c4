#include "foundation/failure_once.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex g_Lock;
// Never destroyed: a loader thread may still report while the process exits.
std::set<std::pair<std::string, std::string>>* g_pSeen = new std::set<std::pair<std::string, std::string>>;

}  // namespace

bool IsFirstFailureOf(const char* kind, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_Lock);
  return g_pSeen->emplace(kind ? kind : "", path).second;
}

void ResetFailureLog() {
  std::lock_guard<std::mutex> lock(g_Lock);
  g_pSeen->clear();
}
