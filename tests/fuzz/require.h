#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Ends the run as a finding unless `holds`.
inline void Require(bool holds, const char* claim, const std::string& subject)
{
    if (holds) return;
    fprintf(stderr, "not true: %s, for \"%s\"\n", claim, subject.c_str());
    abort();
}
