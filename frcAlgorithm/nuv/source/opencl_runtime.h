#pragma once

#include <CL/cl.h>
#include <unistd.h>

#include <atomic>

#include "frcAlgorithm/common/non_copyable.h"

// The first platform's default device, with one in-order queue and one program. A step that fails is logged
// and leaves the later fields null, so users find out through their own OpenCL calls.
class OpenCL : NonCopyable {
public:
    OpenCL();
    ~OpenCL();

    // The process-wide object, kept until the process ends and never destroyed. Only the first call looks at its
    // arguments; it builds the program from them.
    static OpenCL* GetInstance(bool isBinary = true, const void* programData = nullptr, size_t programLength = 0);

    static bool Exists() { return sExists; }
    // In a child forked from the process that started the driver. The driver's threads stayed with that process, so
    // nothing here may wait on them, and the driver cannot be started again.
    static bool StartedInAnotherProcess() { return sExists && sProcess != getpid(); }

    void CreateProgram(bool isBinary, const void* data, size_t length);
    // Releases the program, the queue and the context, once no other OpenCL object of the process is left.
    void Release();

    cl_int status = CL_SUCCESS;  // of the last call made while setting up
    cl_context context = nullptr;
    cl_command_queue commandQueue = nullptr;
    cl_device_id device = nullptr;
    cl_program program = nullptr;
    bool nonQualcomm = false;
    bool isQualcomm = false;

private:
    static inline std::atomic<bool> sExists{false};
    static inline std::atomic<pid_t> sProcess{0};

    bool FindDevice(cl_platform_id& platform);
    bool ReadVendor(cl_platform_id platform);
    bool ReadPriorityHints(cl_platform_id platform, bool& hasPriorityHints);
    void CreateQueue(bool highPriority);
};
