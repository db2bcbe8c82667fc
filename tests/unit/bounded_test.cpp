/*
 * Pins down the results of the bounded memory, string and formatting functions, both the return
 * code and the bytes left behind. The memory cases run from one table over a small buffer, so each
 * row shows which bytes a refusal resets and which it leaves alone. The formatting cases go
 * through a helper that turns a negative result into a marker text, while the cases about size
 * limits call the functions directly.
 */
#include "libc_quell/src/bounded.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

using namespace std::string_literals;

namespace {

template <class... Args>
std::string Format(const char* format, Args... args)
{
    // The old content makes a refusal visible: the check below passes only if a negative result
    // also leaves an empty string. A text too long for the 1024 bytes would look the same as an
    // invalid format.
    char text[1024] = "stale";
    const int length = sprintf_s(text, sizeof text, format, args...);
    EXPECT_EQ(strlen(text), length < 0 ? 0u : length) << format;
    return length < 0 ? "<invalid>" : text;
}

}  // namespace

TEST(BoundedMemory, EachRefusalHasItsCodeAndItsReset)
{
    // A refused copy clears the stated destination size: for b + 3 and size 4, bytes 3 to 6 become
    // zero and 'h' stays. A refused strcat_s resets only the first byte. "XYZ" after "ab" needs
    // exactly 6 bytes with its terminator, and "WXYZ" needs 7.
    const struct {
        int (*call)(char* b);
        int result;
        std::string after;
    } cases[] = {
        {[](char* b) { return memcpy_s(b, 4, "XY", 2); }, 0, "XY\0defgh"s},
        {[](char* b) { return memcpy_s(b, 4, "XY", 0); }, 0, "ab\0defgh"s},
        {[](char* b) { return memcpy_s(b, 4, b, 4); }, 0, "ab\0defgh"s},
        {[](char* b) { return memcpy_s(b + 4, 4, b, 4); }, 0, "ab\0dab\0d"s},
        {[](char* b) { return memcpy_s(b, 0x7FFFFFFF, "X", 1); }, 0, "Xb\0defgh"s},
        {[](char* b) { return memcpy_s(b, 0x80000000, "X", 1); }, 34, "ab\0defgh"s},
        {[](char* b) { return memcpy_s(nullptr, 0, b, 1); }, 34, "ab\0defgh"s},
        {[](char* b) { return memcpy_s(nullptr, 1, b, 1); }, 22, "ab\0defgh"s},
        {[](char* b) { return memcpy_s(b, 4, nullptr, 0); }, 150, "\0\0\0\0efgh"s},
        {[](char* b) { return memcpy_s(b, 4, "VWXYZ", 5); }, 162, "\0\0\0\0efgh"s},
        {[](char* b) { return memcpy_s(b + 3, 4, b, 4); }, 182, "ab\0\0\0\0\0h"s},
        {[](char* b) { return memset_s(b, 0, 'A', 0); }, 0, "ab\0defgh"s},
        {[](char* b) { return memset_s(b, 0, 'A', 1); }, 34, "ab\0defgh"s},
        {[](char* b) { return memset_s(b, 4, 0x141, 6); }, 162, "AAAAefgh"s},
        {[](char* b) { return strcat_s(b, 6, "XYZ"); }, 0, "abXYZ\0gh"s},
        {[](char* b) { return strcat_s(b, 6, "WXYZ"); }, 162, "\0b\0defgh"s},
        {[](char* b) { return strcat_s(b, 2, "X"); }, 150, "\0b\0defgh"s},
        {[](char* b) { return strcat_s(b, 8, nullptr); }, 150, "\0b\0defgh"s},
        {[](char* b) { return strcat_s(b, 8, b); }, 162, "\0b\0defgh"s},
        {[](char* b) { return strcat_s(b, 8, b + 1); }, 182, "\0b\0defgh"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        char buffer[] = "ab\0defgh";
        EXPECT_EQ(c.call(buffer), c.result);
        // The length is explicit because the buffer holds a zero at index 2, where a C string
        // comparison would stop.
        EXPECT_EQ(std::string(buffer, 8), c.after);
    }
}

TEST(BoundedFormat, WritesEachConversion)
{
    // Precision overrides the zero flag, so %08.3d prints 7 as five spaces and 007. A negative
    // width from an argument means left alignment, and a negative precision counts as none, so the
    // last 0 is printed although %.0d prints nothing for it.
    const std::pair<std::string, std::string> cases[] = {
        {Format("%5d|%-5d|%05d|%+d|% d|%5-d|", 42, 42, -42, 0, 7, 1), "   42|42   |-0042|+0| 7|1    |"},
        {Format("%.0d|%.3d|%08.3d|%*d|%.*d", 0, 7, 7, -4, 1, -1, 0), "|007|     007|1   |0"},
        {Format("%#x %#x %#o %#.0o %X %#06X", 255, 0, 8, 0, 255, 10), "0xff 0 010 0 FF 0X000A"},
        {Format("%hhu %hd %d %lld", 256, 65535, INT_MIN, LLONG_MIN), "0 -1 -2147483648 -9223372036854775808"},
        {Format("%I64d %I32d %Ix %zu %Iq", 1LL << 40, -1, 1LL << 32, size_t{9}), "1099511627776 -1 100000000 9 Iq"},
        {Format("%p %p %s %.2s", nullptr, reinterpret_cast<void*>(0xAB), nullptr, nullptr), "(nil) 0xab (null) (n"},
        {Format("%03c|%-4.2s|%ls|%S|%hS|%C|%%", 'x', "abc", L"wi", L"de", "n", L'!'), "  x|ab  |wi|de|n|!|%"},
        {Format("%.3f|%-*.*f|%+e|%Lg|%llf", 2.5, 6, 1, 0.25, 1.0, 1.5L, 2.0),
         "2.500|0.2   |+1.000000e+00|1.5|2.000000"},
        {Format("%.600f", 1.0), "1." + std::string(600, '0')},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(BoundedFormat, RefusesInvalidFormats)
{
    for (const char* format : {"%5%", "%n", "%a", "abc%", "%-", "%.-d", "%214748370d"}) {
        EXPECT_EQ(Format(format, 1), "<invalid>") << format;
    }
    // INT_MIN has no positive counterpart in an int, so it can't become a left-aligned width.
    EXPECT_EQ(Format("%*d", INT_MIN, 1), "<invalid>");
    // 0xD800 is a surrogate and no character by itself.
    EXPECT_EQ(Format("%lc", 0xD800), "<invalid>");
    EXPECT_EQ(Format(nullptr), "<invalid>");
}

TEST(BoundedFormat, ATextThatDoesNotFitIsCutOnlyByACount)
{
    // The functions are told of 8 bytes, so the '!' at index 8 is a guard that must survive all
    // the calls.
    char text[10] = "........!";
    EXPECT_EQ(sprintf_s(text, 8, "%s", "abcdefg"), 7);
    EXPECT_EQ(sprintf_s(text, 8, "%s", "abcdefgh"), -1);
    EXPECT_STREQ(text, "");
    // A count below the size permits the cut: three characters are kept, yet the result is still
    // -1.
    EXPECT_EQ(snprintf_s(text, 8, 3, "%d", 1234), -1);
    EXPECT_STREQ(text, "123");
    // Here the count of 8 leaves no room for a terminator in 8 bytes, so the long text is dropped
    // and not cut.
    EXPECT_EQ(snprintf_s(text, 8, 8, "%300.200f", 1e308), -1);
    EXPECT_STREQ(text, "");
    // This count is refused even though "a" would fit.
    EXPECT_EQ(snprintf_s(text, 8, 0x7FFFFFFF, "a"), -1);
    EXPECT_EQ(text[8], '!');
}
