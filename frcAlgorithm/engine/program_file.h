#pragma once

#include <cstdint>

constexpr const char* GPU_PROGRAM_PATH = "/vendor/etc/camera/libcl/vorlane.bin";

// Both take a path of the device and log their failures.

// 0 if the file cannot be opened.
int GetFileSize(const char* path);

bool ReadFile(const char* path, uint8_t* data, int size);
