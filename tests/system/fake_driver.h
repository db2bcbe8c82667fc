// An OpenCL driver that stands in front of the real one. It records the calls, makes chosen ones fail, and
// can pose as another vendor's. It also stands in front of the calls that create and pin threads.
#pragma once

#include <CL/cl_ext.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct FakeDriver {
    static constexpr cl_int FAILURE = CL_OUT_OF_RESOURCES;

    // Counting from now, the `nth` call of that function fails, once.
    void Fail(const std::string& function, int nth = 1);
    int Count(const std::string& call);
    // Every call since the last TakeCalls, in order; a launch is listed under the name of its kernel as well.
    std::vector<std::string> TakeCalls();
    // Adds an entry of the test's own to that record. True if it is the call that is to fail.
    bool Record(const std::string& call);

    // What it poses as; an empty text leaves the real answer.
    std::string vendor;
    std::string platformExtensions;
    std::string deviceExtensions;
    bool hasImportExtension = false;
    bool copiesHostPointers = false;
    bool hasPartialWorkGroups = false;
    bool hasFastCores = true;  // otherwise pinning fails, so threads stay where they are

    // What it was last asked for.
    std::vector<cl_queue_properties> queueProperties;
    std::vector<cl_import_properties_arm> importProperties;
    cl_mem_flags bufferFlags = 0;
    cl_mem_ion_host_ptr ionRecord{};

    // The memory under each memory object that has not been released.
    std::map<cl_mem, void*> liveMemory;

private:
    std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::string mFailingFunction;
    int mCallsUntilFailure = 0;
};

extern FakeDriver& g_driver;

// Keeps the calling thread, and every thread that it starts from now on, on its present CPU.
void ConfineToOneCpu();
