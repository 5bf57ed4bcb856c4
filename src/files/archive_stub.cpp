#include "files/archive.h"
bool CMemoryArchive::SaveToFile(const std::string&) { return false; }
bool CMemoryArchive::LoadFromFile(const std::string&) { return false; }
void CSystemData_stub() {}
