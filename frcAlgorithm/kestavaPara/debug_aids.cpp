#include "frcAlgorithm/kestavaPara/debug_aids.h"

#include <dlfcn.h>
#include <sys/time.h>

#include <ctime>

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/nuv/source/debug_flag.h"
#include "libc_quell/src/bounded.h"
#include "platform/device_path.h"

int OHOSSystemPropertyGet(const char* key, char* value)
{
    constexpr const char* LIBRARY = "/vendor/lib64/libvexa_utils.so";
    void* const library = dlopen(platform::DevicePath(LIBRARY).c_str(), RTLD_NOW);  // stays loaded
    if (!library) return FRC_FAIL(0, "Cannot dlopen %s. reason: %s \n", LIBRARY, dlerror());
    const auto getProperty = reinterpret_cast<int (*)(const char*, char*, const char*)>(dlsym(library, "GetProperty"));
    if (!getProperty) return FRC_FAIL(0, "Cannot resolve __system_property_get().\n");
    return getProperty(key, value, "");
}

int ReadDebugFlag(const char* key)
{
    char value[PROPERTY_VALUE_SIZE] = {};
    const int flag = OHOSSystemPropertyGet(key, value) >= 1 && value[0] == '1';
    LogDebugFlag(key, flag);
    return flag;
}

void WriteFileFun(std::string& path, const uint8_t* data, size_t len)
{
    if (!data) return FRC_LOGE("input nullptr error!\n");
    timeval now;
    gettimeofday(&now, nullptr);
    char milliseconds[20];
    const int length = sprintf_s(milliseconds, sizeof milliseconds, "%03d", static_cast<int>(now.tv_usec / 1000));
    if (length < 0) return FRC_LOGE("sprintf_s failed, err = %d\n", length);
    tm local;
    if (!localtime_r(&now.tv_sec, &local)) return FRC_LOGE("local is null error!\n");
    char stamp[64] = {};
    strftime(stamp, sizeof stamp, "%m%d_%H%M%S_", &local);
    if (strcat_s(stamp, sizeof stamp, milliseconds) != 0) return;
    path.append(stamp).append(".yuv");

    const platform::File file = platform::OpenDeviceFile(path, "wb");
    if (!file) {
        printf("open file[%s] Error:%s!", path.c_str(), "error");
    } else if (fwrite(data, 1, len, file.get()) == len && fflush(file.get()) == 0) {
        printf("wirte %s success.\n", path.c_str());
    } else {
        printf("write file Error:%s!", path.c_str());
    }
}

void DumpImage(const char* name, const uint8_t* data, size_t len)
{
    try {
        std::string path = std::string("/data/vendor/camera/img/") + name;
        WriteFileFun(path, data, len);
    } catch (const std::bad_alloc&) {
        FRC_LOGE("out of memory!!!");
    }
}
