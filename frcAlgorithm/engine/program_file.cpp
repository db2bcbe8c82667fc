#include "frcAlgorithm/engine/program_file.h"

#include <climits>

#include "frcAlgorithm/common/log.h"
#include "platform/device_path.h"

int GetFileSize(const char* path)
{
    const platform::File file = platform::OpenDeviceFile(path, "rb");
    if (!file) return FRC_FAIL(0, "open  %s is failed! \n", path);
    const long size = fseek(file.get(), 0, SEEK_END) == 0 ? ftell(file.get()) : 0;
    return size > 0 && size <= INT_MAX ? static_cast<int>(size) : 0;
}

bool ReadFile(const char* path, uint8_t* data, int size)
{
    const platform::File file = platform::OpenDeviceFile(path, "rb");
    if (!file) return FRC_FAIL(false, "open file[%s] Error:%s!", path, "error");
    if (fread(data, 1, size, file.get()) != static_cast<size_t>(size))
        return FRC_FAIL(false, "read file Error:%s!", path);
    FRC_LOGI("read %s success.\n", path);
    return true;
}
