/*
 * Returns the path as given, because on the device nothing is relocated.
 */
#include "platform/device_path.h"

std::string platform::DevicePath(const std::string& path)
{
    return path;
}
