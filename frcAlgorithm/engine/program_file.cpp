/*
 * Measures a device file, reads it into memory and checks the bytes against the seal file beside
 * it. The size comes first, because the caller provides the buffer, and the seal last, on the
 * bytes already read. A seal file must hold exactly the text that MakeSeal gives for them.
 */
#include "frcAlgorithm/engine/program_file.h"

#include <climits>

#include "frcAlgorithm/common/log.h"
#include "platform/device_path.h"

std::string MakeSeal(const void* data, size_t size)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    return std::to_string(size) + " " + std::to_string(hash) + "\n";
}

int GetFileSize(const char* path)
{
    const platform::File file = platform::OpenDeviceFile(path, "rb");
    if (!file) return FRC_FAIL(0, "open  %s is failed! \n", path);
    // An empty file, a failed seek and a size above INT_MAX also give 0, without a log line.
    const long size = fseek(file.get(), 0, SEEK_END) == 0 ? ftell(file.get()) : 0;
    return size > 0 && size <= INT_MAX ? static_cast<int>(size) : 0;
}

bool ReadFile(const char* path, uint8_t* data, int size)
{
    const platform::File file = platform::OpenDeviceFile(path, "rb");
    if (!file) return FRC_FAIL(false, "open file[%s] Error:%s!", path, "error");
    if (fread(data, 1, size, file.get()) != static_cast<size_t>(size)) {
        return FRC_FAIL(false, "read file Error:%s!", path);
    }
    if (size > 0) FRC_LOGI("read %s success.\n", path);
    return true;
}

bool MatchesSeal(const char* path, const uint8_t* data, int size)
{
    const platform::File file = platform::OpenDeviceFile(std::string(path) + SEAL_SUFFIX, "r");
    char seal[64];
    // fgets keeps the line feed that MakeSeal appends. An empty seal file yields no line and so
    // counts as damage.
    if (!file || (fgets(seal, sizeof seal, file.get()) && seal == MakeSeal(data, size))) return true;
    return FRC_FAIL(false, "%s is damaged: it does not match %s%s\n", path, path, SEAL_SUFFIX);
}
