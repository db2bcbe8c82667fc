#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device_path.h"

// A copy of the platform root that the library uses from now on, for a test to change.
class ScratchRoot {
public:
    ScratchRoot()
    {
        std::filesystem::create_directories(mPath + "/data/vendor/camera/img");
        std::filesystem::copy(platform::DevicePath("/vendor"), mPath + "/vendor",
                              std::filesystem::copy_options::recursive);
        setenv("VORLANE_ROOT", mPath.c_str(), 1);
    }
    ~ScratchRoot() { std::filesystem::remove_all(mPath); }

private:
    static std::string NewFolder()
    {
        std::string path = std::filesystem::temp_directory_path() / "vorlane-XXXXXX";
        if (!mkdtemp(path.data())) abort();
        return path;
    }

    const std::string mPath = NewFolder();
};
