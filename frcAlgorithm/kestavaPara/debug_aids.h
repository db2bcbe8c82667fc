// System properties, and the image dumps that one of them switches on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t PROPERTY_VALUE_SIZE = 16;

// 1 or more if the property is present; its text is then in `value`. 0 if the property library cannot be reached.
int OHOSSystemPropertyGet(const char* key, char* value);

// 1 if the property's value begins with "1", else 0.
int ReadDebugFlag(const char* key);

// Appends the local time and ".yuv" to `path`, a path of the device, and writes that file. Failures are only reported.
void WriteFileFun(std::string& path, const uint8_t* data, size_t len);

// The same, into the dump folder.
void DumpImage(const char* name, const uint8_t* data, size_t len);
