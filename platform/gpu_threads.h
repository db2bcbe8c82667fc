#pragma once

namespace platform {

// To be held while OpenCL is first used. On a desktop the "GPU" may be a set of driver threads, and one of those
// waiting behind a worker holds up a whole kernel; they are therefore started on CPUs 0 to 3, apart from the workers.
// On the device it does nothing.
class GpuThreadPlacement {
public:
    GpuThreadPlacement();
    ~GpuThreadPlacement();  // NOLINT(performance-trivially-destructible): on the device only

private:
    bool mActive = false;
};

}  // namespace platform
