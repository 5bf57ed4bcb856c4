// Local time and the Windows version of the system.
#pragma once

#include <cstdint>

// Local date and time now; month from 1. False when the time cannot be read.
bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second);
bool IsWindowsNT();
// The version code: 0 unknown, 1 Win32s or an early 9x, 2..6 Windows 95 to Me,
// 7 NT 4 or older, 8 2000, 9 XP, 10 Server 2003, 11 Vista and 7, 12 other.
// servicePack receives the major service-pack number (0 when unknown).
int GetOSVersion(int* servicePack);
int GetOSVersionCode();
