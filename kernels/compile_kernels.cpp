// vorlane_compile_kernels SOURCE OUTPUT: compiles the GPU program for this machine's OpenCL device, into OUTPUT
// and its seal OUTPUT.sum.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "frcAlgorithm/engine/program_file.h"
#include "frcAlgorithm/nuv/source/opencl_runtime.h"

namespace {

int Fail(const std::string& message)
{
    fprintf(stderr, "vorlane_compile_kernels: %s\n", message.c_str());
    return 1;
}

std::string BuildLog(const OpenCL& gpu)
{
    // The first query gives the length of the log, the second its text; if the first fails, size
    // stays 0 and the log is empty.
    size_t size = 0;
    clGetProgramBuildInfo(gpu.program, gpu.device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
    std::string log(size, '\0');
    clGetProgramBuildInfo(gpu.program, gpu.device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
    return log;
}

// Empty on failure.
std::string Binary(const OpenCL& gpu)
{
    size_t size = 0;
    clGetProgramInfo(gpu.program, CL_PROGRAM_BINARY_SIZES, sizeof size, &size, nullptr);
    std::string binary(size, '\0');
    // CL_PROGRAM_BINARIES fills one buffer per device through an array of pointers, so the driver
    // gets the address and size of this one pointer, not those of the bytes.
    char* first = binary.data();
    return clGetProgramInfo(gpu.program, CL_PROGRAM_BINARIES, sizeof first, &first, nullptr) == CL_SUCCESS ? binary
                                                                                                           : "";
}

int Write(const std::string& path, const std::string& contents)
{
    std::ofstream output(path, std::ios::binary);
    // The flush comes before the test, so an error in writing out the buffered bytes is seen too.
    output << contents << std::flush;
    return output ? 0 : Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Fail("usage: vorlane_compile_kernels vorlane.cl vorlane.bin");
    std::ifstream input(argv[1]);
    const std::string source(std::istreambuf_iterator<char>(input), {});
    if (source.empty()) return Fail(std::string("cannot read ") + argv[1]);

    const OpenCL& gpu = *OpenCL::GetInstance(false, source.data(), source.size());
    // Null means that no program could be created; a set program with a bad status means that its
    // build failed. This test must come first, since BuildLog queries the program.
    if (!gpu.program) return Fail("there is no usable OpenCL device");
    if (gpu.status != CL_SUCCESS) return Fail(BuildLog(gpu));
    const std::string binary = Binary(gpu);
    if (binary.empty()) return Fail("the driver gives no binary");
    // The seal is written only after the binary has been written without an error.
    if (const int failure = Write(argv[2], binary)) return failure;
    return Write(argv[2] + std::string(SEAL_SUFFIX), MakeSeal(binary.data(), binary.size()));
}
