#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Where an absolute path of the phone ("/vendor/...", "/data/...") is found. On the device it is the path
// itself. On a desktop it lies under VORLANE_ROOT, or else under the folder "vorlane-root" beside the library.
std::string DevicePath(const std::string& path);

struct CloseFile {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

inline File OpenDeviceFile(const std::string& path, const char* mode)
{
    return File(fopen(DevicePath(path).c_str(), mode));
}

}  // namespace platform
