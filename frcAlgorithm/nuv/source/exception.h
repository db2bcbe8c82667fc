#pragma once

namespace nuv {

// An error code with its text, "Error(<code>):<message>", cut to fit. The library itself never throws.
class Exception {
public:
    Exception(int errorCode, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    virtual ~Exception() = default;

    int code;
    char message[256] = {};
};

}  // namespace nuv
