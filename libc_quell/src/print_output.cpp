/*
 * Expands a printf format into a caller's buffer with a table-driven state machine. Run feeds
 * single characters to Step, which looks up the next state and lets the Read methods collect
 * flags, width, precision and size in mField. A conversion letter makes Convert take the argument
 * and write its text, through WritePadded for all but the floating-point letters. Output advances
 * mLength, which stops at mDestSize, and Run tells truncation by that.
 */
#include "libc_quell/src/print_output.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

namespace {

constexpr int LOCAL_BUFFER_SIZE = 512;
constexpr int MAX_FIELD = 214748360;  // of a width or a precision

enum State : uint8_t { TEXT, PERCENT, FLAG, WIDTH, DOT, PRECISION, SIZE, CONVERSION, INVALID };

// Indexed by the class of the character read, then by the current state.
constexpr State NEXT_STATE[][INVALID] = {
    {TEXT, INVALID, INVALID, INVALID, INVALID, INVALID, INVALID, TEXT},                    // ordinary
    {PERCENT, TEXT, INVALID, INVALID, INVALID, INVALID, INVALID, PERCENT},                 // %
    {TEXT, DOT, DOT, DOT, INVALID, INVALID, INVALID, TEXT},                                // .
    {TEXT, WIDTH, WIDTH, INVALID, PRECISION, INVALID, INVALID, TEXT},                      // *
    {TEXT, FLAG, FLAG, WIDTH, PRECISION, PRECISION, INVALID, TEXT},                        // 0
    {TEXT, WIDTH, WIDTH, WIDTH, PRECISION, PRECISION, INVALID, TEXT},                      // 1 to 9
    {TEXT, FLAG, FLAG, FLAG, INVALID, INVALID, INVALID, TEXT},                             // flag
    {TEXT, SIZE, SIZE, SIZE, SIZE, SIZE, SIZE, TEXT},                                      // size
    {TEXT, CONVERSION, CONVERSION, CONVERSION, CONVERSION, CONVERSION, CONVERSION, TEXT},  // conversion
};

// Maps each byte to its row in NEXT_STATE. Bytes in none of the lists keep 0, the ordinary row, so
// 'n' and 'a' make a conversion INVALID.
struct CharacterClasses {
    uint8_t of[256] = {};

    constexpr CharacterClasses()
    {
        uint8_t row = 0;
        // The lists follow the order of the table's rows from the second on: '%' gets 1, the
        // conversion letters get 8. Rows and lists must change together.
        for (std::string_view members : {"%", ".", "*", "0", "123456789", " #+-", "ILNZhjlqtwz", "CEFGSXcdefgiopsux"}) {
            ++row;
            for (const char member : members) of[static_cast<uint8_t>(member)] = row;
        }
    }
};
constexpr CharacterClasses CLASSES;

// What has been read of one conversion, from its '%' on.
struct Field {
    bool plusSign = false, spaceSign = false, leftJustify = false, zeroPad = false, alternate = false;
    bool isChar = false, isShort = false, isLong = false, is64Bit = false, isSizeType = false;
    bool isWide = false, isLongDouble = false;
    int width = 0;
    int precision = -1;  // not given
    bool widthFromArgument = false, precisionFromArgument = false;
    // Sign or base mark, kept apart from the digits so that zero padding can go between them.
    std::string_view prefix;
};

class Printer {
public:
    Printer(char* dest, size_t destSize, const char* format, va_list args)
        : mDest(dest), mDestSize(destSize), mFormat(format)
    {
        // Arguments are read from a copy, so the caller's `args` is not advanced.
        va_copy(mArgs, args);
    }
    ~Printer() { va_end(mArgs); }

    int Run();

private:
    bool Step(char c);
    void ReadFlag(char c);
    bool ReadWidth(char c, bool continued);
    bool ReadPrecision(char c);
    void ReadSize(char c);
    bool Consume(std::string_view text);

    bool Convert(char c);
    bool ConvertCharacter(bool wide);
    template <class Char>
    bool ConvertString(const Char* ifNull, size_t tooLong);
    uint64_t TakeInteger(bool isSigned);
    bool ConvertSigned();
    bool ConvertPointer();
    bool ConvertDigits(uint64_t value, unsigned base, const char* alphabet = "0123456789abcdef");
    template <class Float>
    bool ConvertFloat(char conversion, int longestIntegerPart);

    template <class Char>
    bool WritePadded(std::basic_string_view<Char> text);
    bool Write(std::string_view text);
    bool Write(std::wstring_view text);
    void Repeat(char c, size_t count);
    size_t Room() const { return mDestSize - mLength; }

    char* const mDest;
    const size_t mDestSize;
    size_t mLength = 0;  // reaches mDestSize when the text and its terminator do not fit
    const char* mFormat;
    va_list mArgs;
    State mState = TEXT;
    Field mField;
};

// With 4 bytes, "abc" leaves mLength at 3 and fits, while "abcd" reaches 4, loses its last
// character to the terminator and returns PRINT_TRUNCATED. A full buffer is reported ahead of an
// invalid format.
int Printer::Run()
{
    bool valid = true;
    while (valid && *mFormat != '\0' && Room() > 0) valid = Step(*mFormat++);

    if (Room() == 0) {
        mDest[mDestSize - 1] = '\0';
        return PRINT_TRUNCATED;
    }
    // A format that ends inside a conversion, such as "%5", stops in WIDTH and is invalid.
    valid = valid && (mState == TEXT || mState == CONVERSION);
    mDest[valid ? mLength : 0] = '\0';
    return valid ? static_cast<int>(mLength) : PRINT_INVALID;
}

// Run calls this only while there is room for a character, which the direct store for TEXT relies
// on.
bool Printer::Step(char c)
{
    const State previous = mState;
    mState = NEXT_STATE[CLASSES.of[static_cast<uint8_t>(c)]][previous];
    switch (mState) {
    case TEXT: mDest[mLength++] = c; break;
    // Without a fresh field, flags and widths of the previous conversion would carry over.
    case PERCENT: mField = {}; break;
    case FLAG: ReadFlag(c); break;
    case WIDTH: return ReadWidth(c, previous == WIDTH);
    case DOT: mField.precision = 0; break;
    case PRECISION: return ReadPrecision(c);
    case SIZE: ReadSize(c); break;
    case CONVERSION: return Convert(c);
    case INVALID: return false;
    }
    return true;
}

void Printer::ReadFlag(char c)
{
    mField.spaceSign |= c == ' ';
    mField.alternate |= c == '#';
    mField.plusSign |= c == '+';
    mField.leftJustify |= c == '-';
    mField.zeroPad |= c == '0';
}

// The test comes before the multiplication, so `number` cannot overflow: 21474836 can grow to
// 214748369 at most, and 21474837 is refused.
bool AppendDigit(int& number, char digit)
{
    if (number > MAX_FIELD / 10) return false;
    number = 10 * number + (digit - '0');
    return true;
}

// `continued` is false at the first digit of a run, which restarts the number: "%12d" gives 1,
// then 12, and "%5-3d" ends with 3. Digits behind a '*' are skipped.
bool Printer::ReadWidth(char c, bool continued)
{
    if (c == '*') {
        const int width = va_arg(mArgs, int);
        // Checked before std::abs, which has no result for INT_MIN. An argument of -8 means width
        // 8, left-justified.
        if (width < -MAX_FIELD || width > MAX_FIELD) return false;
        mField.leftJustify |= width < 0;
        mField.width = std::abs(width);
        mField.widthFromArgument = true;
        return true;
    }
    if (mField.widthFromArgument) return true;
    if (!continued) mField.width = 0;
    return AppendDigit(mField.width, c);
}

bool Printer::ReadPrecision(char c)
{
    if (c != '*') return mField.precisionFromArgument || AppendDigit(mField.precision, c);
    // Any negative argument becomes -1, the same as no precision.
    mField.precision = std::max(va_arg(mArgs, int), -1);
    mField.precisionFromArgument = true;
    return mField.precision <= MAX_FIELD;
}

// mFormat already stands behind the character being handled, so this looks at what follows it and
// moves on only after a match.
bool Printer::Consume(std::string_view text)
{
    const bool found = strncmp(mFormat, text.data(), text.size()) == 0;
    if (found) mFormat += text.size();
    return found;
}

void Printer::ReadSize(char c)
{
    switch (c) {
    case 'h': (Consume("h") ? mField.isChar : mField.isShort) = true; break;
    case 'l': (Consume("l") ? mField.is64Bit : mField.isLong) = true; break;
    case 'L':
    case 'q': mField.is64Bit = mField.isLongDouble = true; break;
    case 'w': mField.isWide = true; break;
    case 'N': break;
    // "I32" and "I64" are swallowed whole, while a bare 'I' peeks at the integer letter and leaves
    // it for Convert. Anything else turns the 'I' back into text: "%Iy" prints "Iy". strchr would
    // also find a terminator, hence the test for the format's end.
    case 'I':
        if (Consume("32")) {
            mField.is64Bit = false;
        } else if (Consume("64") || (*mFormat != '\0' && strchr("diouxX", *mFormat))) {
            mField.is64Bit = true;
        } else {
            mState = TEXT;
            Write("I");
        }
        break;
    default: mField.isSizeType = true;
    }
}

bool Printer::Convert(char c)
{
    const bool wide = mField.isWide || mField.isLong || ((c == 'C' || c == 'S') && !mField.isShort);
    switch (c) {
    case 'c':
    case 'C': return ConvertCharacter(wide);
    case 's':
    case 'S': return wide ? ConvertString(L"(null)", size_t{1} << 29) : ConvertString("(null)", size_t{1} << 31);
    case 'd':
    case 'i': return ConvertSigned();
    case 'u': return ConvertDigits(TakeInteger(false), 10);
    case 'o': return ConvertDigits(TakeInteger(false), 8);
    case 'x':
        if (mField.alternate) mField.prefix = "0x";
        return ConvertDigits(TakeInteger(false), 16);
    case 'X':
        if (mField.alternate) mField.prefix = "0X";
        return ConvertDigits(TakeInteger(false), 16, "0123456789ABCDEF");
    case 'p': return ConvertPointer();
    default: return mField.isLongDouble ? ConvertFloat<long double>(c, 4974) : ConvertFloat<double>(c, 351);
    }
}

bool Printer::ConvertCharacter(bool wide)
{
    const auto wideCharacter = static_cast<wchar_t>(va_arg(mArgs, int));
    const auto character = static_cast<char>(wideCharacter);
    mField.zeroPad = false;
    return wide ? WritePadded<wchar_t>({&wideCharacter, 1}) : WritePadded<char>({&character, 1});
}

// With a precision the text needs no terminator: "%.3s" looks at three characters at most. Without
// one the scan gives up at `tooLong`, and text of that length is written as empty.
template <class Char>
bool Printer::ConvertString(const Char* ifNull, size_t tooLong)
{
    const Char* text = va_arg(mArgs, const Char*);
    if (!text) text = ifNull;
    const size_t limit = mField.precision < 0 ? tooLong : mField.precision;
    size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    mField.zeroPad = false;
    return WritePadded<Char>({text, length < tooLong ? length : 0});
}

// The next argument, extended to 64 bits.
uint64_t Printer::TakeInteger(bool isSigned)
{
    const bool shortened = mField.isChar || mField.isShort;
    if (mField.is64Bit || mField.isLong || (mField.isSizeType && !shortened)) return va_arg(mArgs, uint64_t);
    const int bits = mField.isChar ? 8 : mField.isShort ? 16 : 32;
    // Shifting up and back down cuts the value to `bits` and extends it. For 200 with "hh" the
    // shift is 56, and the signed way back gives -56, the unsigned one 200.
    const uint64_t leftAligned = uint64_t{va_arg(mArgs, unsigned)} << (64 - bits);
    return isSigned ? static_cast<int64_t>(leftAligned) >> (64 - bits) : leftAligned >> (64 - bits);
}

bool Printer::ConvertSigned()
{
    const uint64_t value = TakeInteger(true);
    // Negating as unsigned also works for the lowest value, whose magnitude, 9223372036854775808,
    // does not fit in int64_t.
    const bool negative = static_cast<int64_t>(value) < 0;
    mField.prefix = negative ? "-" : mField.plusSign ? "+" : mField.spaceSign ? " " : "";
    return ConvertDigits(negative ? 0 - value : value, 10);
}

bool Printer::ConvertPointer()
{
    const auto address = reinterpret_cast<uintptr_t>(va_arg(mArgs, void*));
    if (address == 0) {
        mField.zeroPad = false;
        return WritePadded<char>("(nil)");
    }
    mField.prefix = "0x";
    mField.precision = -1;
    return ConvertDigits(address, 16);
}

// Digits are made from last to first, back from the buffer's end, and zeros fill up to
// leastDigits: 42 under "%.5d" becomes 00042. Zero under "%.0d" yields no digits. A precision
// above 512 counts as 512.
bool Printer::ConvertDigits(uint64_t value, unsigned base, const char* alphabet)
{
    if (value == 0 && base == 16) mField.prefix = {};
    if (mField.precision >= 0) mField.zeroPad = false;
    const int leastDigits = mField.precision < 0 ? 1 : std::min(mField.precision, LOCAL_BUFFER_SIZE);

    char buffer[LOCAL_BUFFER_SIZE];
    char* const end = std::end(buffer);
    char* first = end;
    for (; value != 0 || end - first < leastDigits; value /= base) *--first = alphabet[value % base];
    // Needed only where no leading zero stands yet. With 512 digits one always does, since 64 bits
    // take at most 22 octal digits, so this stays inside the buffer.
    if (base == 8 && mField.alternate && (first == end || *first != '0')) *--first = '0';
    return WritePadded<char>({first, static_cast<size_t>(end - first)});
}

// The C library gets a format rebuilt from the field, so that it never meets a size letter that it would
// read differently. A conversion that it cannot do writes nothing and is no error.
template <class Float>
bool Printer::ConvertFloat(char conversion, int longestIntegerPart)
{
    // Taken before any early return, so that the next conversion finds its own argument.
    const Float value = va_arg(mArgs, Float);
    const int precision = mField.precision < 0 ? 6 : mField.precision;
    const int size = std::max(precision + longestIntegerPart, mField.width + 2);
    if (precision + longestIntegerPart > MAX_FIELD + 2) return true;

    char local[LOCAL_BUFFER_SIZE];
    const std::unique_ptr<char[]> heap(size > LOCAL_BUFFER_SIZE ? new (std::nothrow) char[size] : nullptr);
    char* const buffer = size > LOCAL_BUFFER_SIZE ? heap.get() : local;
    if (!buffer) return true;

    // Width and precision travel as arguments, so "%-8.2f" becomes "%-*.*f" and the format has at
    // most 11 characters.
    char format[16];
    snprintf(format, sizeof format, "%%%s%s%s%s%s*.*%s%c", mField.spaceSign ? " " : "", mField.alternate ? "#" : "",
             mField.plusSign ? "+" : "", mField.leftJustify ? "-" : "", mField.zeroPad ? "0" : "",
             std::is_same_v<Float, long double> ? "L" : "", conversion);
    const int length = snprintf(buffer, size, format, mField.width, precision, value);
    return length < 0 || length >= size || Write({buffer, static_cast<size_t>(length)});
}

// Blanks go before the prefix, zeros behind it: -42 gives "  -42" under "%5d" and "-0042" under
// "%05d". Left-justified text ignores zeroPad. Taking the larger of width and `used` keeps the
// unsigned difference from wrapping when the text is wider than the field.
template <class Char>
bool Printer::WritePadded(std::basic_string_view<Char> text)
{
    const size_t used = mField.prefix.size() + text.size();
    const size_t padding = std::max<size_t>(mField.width, used) - used;
    if (!mField.leftJustify && !mField.zeroPad) Repeat(' ', padding);
    Write(mField.prefix);
    if (!mField.leftJustify && mField.zeroPad) Repeat('0', padding);
    if (!Write(text)) return false;
    if (mField.leftJustify) Repeat(' ', padding);
    return true;
}

bool Printer::Write(std::string_view text)
{
    // copy takes no more than Room() characters and returns how many, so mLength cannot pass
    // mDestSize.
    mLength += text.copy(mDest + mLength, Room());
    return true;
}

bool Printer::Write(std::wstring_view text)
{
    mbstate_t shift{};
    for (const wchar_t character : text) {
        char bytes[MB_LEN_MAX];
        const size_t count = wcrtomb(bytes, character, &shift);
        // wcrtomb returns the largest size_t for a character that the locale cannot encode.
        if (count > sizeof bytes) return false;
        Write({bytes, count});
    }
    return true;
}

void Printer::Repeat(char c, size_t count)
{
    count = std::min(count, Room());
    memset(mDest + mLength, c, count);
    mLength += count;
}

}  // namespace

int SecurePrintOutput(char* dest, size_t destSize, const char* format, va_list args)
{
    return Printer(dest, destSize, format, args).Run();
}
