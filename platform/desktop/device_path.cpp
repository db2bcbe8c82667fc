#include "platform/device_path.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Found at load time, while a relative path to the library still means what the host meant by it.
struct LibraryFolder {
    char path[PATH_MAX] = ".";

    LibraryFolder()
    {
        Dl_info library;
        const bool found = dladdr(this, &library) != 0 && realpath(library.dli_fname, path);
        if (found || realpath("/proc/self/exe", path)) *strrchr(path, '/') = '\0';
    }
} g_libraryFolder;

// The desktop's own "/vendor" and "/data" are never ours to use.
bool IsUsableRoot(const char* root)
{
    char resolved[PATH_MAX];
    return root && *root != '\0' && !(realpath(root, resolved) && strcmp(resolved, "/") == 0);
}

}  // namespace

std::string platform::DevicePath(const std::string& path)
{
    const char* root = secure_getenv("VORLANE_ROOT");
    return IsUsableRoot(root) ? root + path : g_libraryFolder.path + ("/vorlane-root" + path);
}
