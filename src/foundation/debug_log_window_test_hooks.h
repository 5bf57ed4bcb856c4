// Hooks only tests use, to provoke the failure paths of the log file.
#pragma once

#include <string>

// Called when a rotation has written and closed "backup_log.txt", just before it
// replaces "log.txt". Null removes the hook.
typedef void (*LogRotationHook)(const std::string& backupPath);
void SetLogRotationHook(LogRotationHook hook);
