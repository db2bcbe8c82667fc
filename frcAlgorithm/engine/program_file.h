#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* GPU_PROGRAM_PATH = "/vendor/etc/camera/libcl/vorlane.bin";

// A driver may crash on a binary that is cut short or damaged. The compiling tool therefore leaves the binary's size
// and checksum beside it, in a file with this suffix.
constexpr const char* SEAL_SUFFIX = ".sum";
std::string MakeSeal(const void* data, size_t size);

// These take a path of the device and log their failures.

// 0 if the file cannot be opened.
int GetFileSize(const char* path);

// Reads the first `size` bytes. Only a read that brought some is logged as a success.
bool ReadFile(const char* path, uint8_t* data, int size);

// A file that has no seal beside it is taken on trust.
bool MatchesSeal(const char* path, const uint8_t* data, int size);
