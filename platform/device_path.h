#pragma once

#include <string>

namespace platform {

// Where an absolute path of the phone ("/vendor/...", "/data/...") is found. On the device it is the path
// itself. On a desktop it lies under VORLANE_ROOT, or else under the folder "vorlane-root" beside the library.
std::string DevicePath(const std::string& path);

}  // namespace platform
