#pragma once

#include "frcAlgorithm/common/log.h"

inline void LogDebugFlag(const char* key, int mask)
{
    FRC_LOG_AT(LEVEL_INFO, "GetDebugFlag", __LINE__, "--- DEBUG ---get %s debug flag mask %d", key, mask);
}

// Announces the library-wide debug mask, which is fixed at 0.
inline void GetDebugFlag()
{
    LogDebugFlag("vendor.g_kestava.printLog", 0);
}
