#pragma once

#include <cstdint>

// CPUs 4 to 7, the phone's fast cores.
constexpr uint32_t CPU_AFFINITY_MASK = 0xF0;

namespace platform {

// Confines the calling thread to the CPUs of `mask` for good. False, with nothing changed, if it has none of them.
bool PinCallingThread(uint32_t mask);

}  // namespace platform
