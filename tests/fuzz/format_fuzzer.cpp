// Holds the bounded formatters to the C library's snprintf where the two are meant to agree, and to their bounds
// everywhere. Each destination is a heap block of its exact size, so the sanitizer sees any byte written beyond it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "libc_quell/src/bounded.h"
#include "tests/fuzz/require.h"

namespace {

constexpr int LONGEST_FIELD = 512;  // an integer's precision is cut to this, unlike the C library's
// Bounds both sizes: mDestSize runs from 1 to 1200 and mCount from 0 to 1200, so the count can
// fall below, on or above the size.
constexpr size_t LARGEST_DESTINATION = 1200;
constexpr char UNWRITTEN = '\x7F';

class Case {
public:
    Case(const uint8_t* data, size_t size) : mInput(data, size) {}

    void Run();

private:
    template <class Signed>
    void Integer(const std::string& size);
    template <class Float>
    void Floating(const std::string& size);
    template <class Value>
    void Conversion(std::string_view flags, bool takesPrecision, const std::string& ending, Value value);
    template <class... Args>
    void Compare(const std::string& format, Args... args);
    void Malformed();

    char OneOf(std::string_view letters) { return letters[UpTo(letters.size() - 1)]; }
    size_t UpTo(size_t most) { return mInput.ConsumeIntegralInRange<size_t>(0, most); }
    // A negative star argument is valid: as a width it means '-' and the absolute value, as a
    // precision it counts as absent.
    int StarArgument() { return mInput.ConsumeIntegralInRange(-LONGEST_FIELD, LONGEST_FIELD); }
    std::string TextWithout(std::string_view banned);

    // Must stay declared ahead of the two sizes: members are initialized in declaration order, and
    // both sizes are drawn from it.
    FuzzedDataProvider mInput;
    const size_t mDestSize = 1 + UpTo(LARGEST_DESTINATION - 1);
    const size_t mCount = UpTo(LARGEST_DESTINATION);
};

void Case::Run()
{
    switch (UpTo(14)) {
    // Zero to two 'h's, with a value from the full int range, so the formatter has to narrow it
    // for h and hh.
    case 0: return Integer<int>(std::string(UpTo(2), 'h'));
    case 1: return Integer<long>("l");
    case 2: return Integer<long long>("ll");
    case 3: return Integer<intmax_t>("j");
    case 4: return Integer<ssize_t>("z");
    case 5: return Integer<ptrdiff_t>("t");
    case 6: return Floating<double>(std::string(UpTo(1), 'l'));
    case 7: return Floating<long double>("L");
    case 8: return Conversion("-", false, "c", int{mInput.ConsumeIntegral<uint8_t>()});
    case 9: return Conversion("-", false, "lc", static_cast<wint_t>(1 + UpTo(126)));
    // The temporary string lives until the whole return expression is done, so the pointer stays
    // valid throughout Compare.
    case 10: return Conversion("-", true, "s", TextWithout("").c_str());
    case 11: return Conversion("-", true, "ls", std::wstring(UpTo(40), L'w').c_str());
    case 12: return Conversion("-", false, "p", reinterpret_cast<void*>(mInput.ConsumeIntegral<uintptr_t>()));
    case 13: return Compare(TextWithout("%") + "%%%s|%d", TextWithout("").c_str(), StarArgument());
    default: return Malformed();
    }
}

template <class Signed>
void Case::Integer(const std::string& size)
{
    const auto value = mInput.ConsumeIntegral<Signed>();
    if (mInput.ConsumeBool()) return Conversion("-+ 0", true, size + OneOf("di"), value);
    // The same bits as unsigned, which these letters expect; without an 'h', an int of -1 prints
    // under 'u' as 4294967295.
    Conversion("-+ 0#", true, size + OneOf("ouxX"), static_cast<std::make_unsigned_t<Signed>>(value));
}

// From any bits of a double, so infinities, NaNs and subnormals come too.
template <class Float>
void Case::Floating(const std::string& size)
{
    const auto bits = mInput.ConsumeIntegral<uint64_t>();
    double value;
    memcpy(&value, &bits, sizeof value);
    Conversion("-+ 0#", true, size + OneOf("eEfFgG"), static_cast<Float>(value));
}

// One conversion amid plain text. Its width and its precision are each absent, written out or an argument.
template <class Value>
void Case::Conversion(std::string_view flags, bool takesPrecision, const std::string& ending, Value value)
{
    enum { ABSENT, DIGITS, STAR };
    std::string format = TextWithout("%") + '%';
    for (size_t n = UpTo(5); n > 0; --n) format += OneOf(flags);
    const size_t width = UpTo(STAR), precision = takesPrecision ? UpTo(STAR) : size_t{ABSENT};
    // Written widths start at 1, because a leading 0 would be read as a flag. Precisions may be 0.
    if (width != ABSENT) format += width == STAR ? "*" : std::to_string(1 + UpTo(LONGEST_FIELD));
    if (precision != ABSENT) format += precision == STAR ? ".*" : "." + std::to_string(UpTo(LONGEST_FIELD));
    format += ending + TextWithout("%");

    if (width == STAR && precision == STAR) return Compare(format, StarArgument(), StarArgument(), value);
    if (width == STAR || precision == STAR) return Compare(format, StarArgument(), value);
    Compare(format, value);
}

template <class... Args>
void Case::Compare(const std::string& format, Args... args)
{
    std::string whole(snprintf(nullptr, 0, format.c_str(), args...), '\0');
    snprintf(whole.data(), whole.size() + 1, format.c_str(), args...);

    std::vector<char> dest(mDestSize, UNWRITTEN);
    const int length = snprintf_s(dest.data(), mDestSize, mCount, format.c_str(), args...);
    // Three outcomes. Text that fits is kept whole and its length returned. Otherwise the result
    // is -1, and the text is cut to the count if that is below the size, or else emptied. Ten
    // characters for a destination of 8 leave five with a count of 5, and an empty string with a
    // count of 8.
    const bool fits = whole.size() <= std::min(mCount, mDestSize - 1);
    const std::string kept = fits || mCount < mDestSize ? whole.substr(0, mCount) : "";
    Require(length == (fits ? static_cast<int>(whole.size()) : -1), "the length is the C library's", format);
    // Compares the terminator too. memcmp goes on past a zero byte, which %c can put inside the
    // text.
    Require(memcmp(dest.data(), kept.c_str(), kept.size() + 1) == 0, "the text is the C library's", format);
    // Starts after the terminator's furthest place, so it checks nothing once the count reaches
    // mDestSize - 1.
    for (size_t i = mCount + 1; i < mDestSize; ++i) Require(dest[i] == UNWRITTEN, "the count is kept to", format);
}

// Any format at all that takes no argument.
void Case::Malformed()
{
    const std::string format = TextWithout("*CEFGSXcdefgiopsux");
    std::vector<char> dest(mDestSize, UNWRITTEN);
    const int length = sprintf_s(dest.data(), mDestSize, format.c_str());
    // A negative result must leave an empty string, hence the max with 0.
    Require(strlen(dest.data()) == static_cast<size_t>(std::max(length, 0)), "the result is the length", format);
}

std::string Case::TextWithout(std::string_view banned)
{
    std::string text = mInput.ConsumeRandomLengthString(64);
    // Zero bytes always go, since the text is passed on as a C string and would end there. The
    // result may be shorter than what was drawn, or empty.
    const auto isBanned = [=](char c) { return c == '\0' || banned.find(c) != std::string_view::npos; };
    text.erase(std::remove_if(text.begin(), text.end(), isBanned), text.end());
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Case(data, size).Run();
    return 0;
}
