#include "examples/slowmo/y4m.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

constexpr size_t LONGEST_LINE = 1024;
constexpr int LONGEST_SIDE = 16384;
constexpr std::string_view FRAME_LINE = "FRAME\n";

// Text from the stream, made fit for a terminal.
std::string Printable(std::string text)
{
    const auto isHidden = [](unsigned char c) { return !isprint(c); };
    std::replace_if(text.begin(), text.end(), isHidden, '?');
    return text;
}

int ParseSide(const std::string& tag)
{
    int side = 0;
    const char* const end = tag.data() + tag.size();
    if (std::from_chars(tag.data() + 1, end, side).ptr == end && side > 0 && side <= LONGEST_SIDE) return side;
    throw std::runtime_error("unsupported size " + Printable(tag));
}

// The accepted formats differ only in where the chroma samples are sited.
void CheckFormat(const std::string& tag)
{
    if (tag == "C420" || tag == "C420jpeg" || tag == "C420mpeg2" || tag == "C420paldv") return;
    throw std::runtime_error("unsupported format " + Printable(tag) + ": the input must be 8-bit 4:2:0");
}

Y4mHeader ParseHeader(const std::string& line)
{
    Y4mHeader header{0, 0, line};
    std::istringstream tags(line);
    for (std::string tag; tags >> tag;) {
        if (tag[0] == 'W') header.width = ParseSide(tag);
        if (tag[0] == 'H') header.height = ParseSide(tag);
        if (tag[0] == 'C') CheckFormat(tag);
    }
    if (header.LumaBytes() == 0) throw std::runtime_error("the input's header gives no size");
    return header;
}

void CheckReadable(FILE* file)
{
    if (ferror(file)) throw std::system_error(errno, std::generic_category(), "cannot read the input");
}

}  // namespace

Y4mReader::Y4mReader(FILE* file) : mFile(file)
{
    if (AtEnd()) throw std::runtime_error("the input is empty");
    mHeader = ParseHeader(ReadLine("YUV4MPEG2", "the input is not Y4M"));
}

bool Y4mReader::Read(Nv12Frame& frame)
{
    if (AtEnd()) return false;
    ReadLine("FRAME", "the input is damaged: a frame does not start with FRAME");
    const size_t plane = mHeader.ChromaPlaneBytes();
    frame.resize(mHeader.FrameBytes());
    mPlanarChroma.resize(2 * plane);
    ReadBytes(frame.data(), mHeader.LumaBytes());
    ReadBytes(mPlanarChroma.data(), mPlanarChroma.size());

    uint8_t* const chroma = frame.data() + mHeader.LumaBytes();
    for (size_t i = 0; i < plane; ++i) {
        chroma[2 * i] = mPlanarChroma[i];
        chroma[2 * i + 1] = mPlanarChroma[plane + i];
    }
    return true;
}

bool Y4mReader::AtEnd()
{
    const int next = getc(mFile);
    CheckReadable(mFile);
    return ungetc(next, mFile) == EOF;
}

// A line whose first word is `keyword`, without its newline.
std::string Y4mReader::ReadLine(const std::string& keyword, const char* ifAbsent)
{
    for (std::string line; line.size() < LONGEST_LINE;) {
        char c = 0;
        ReadBytes(&c, 1);
        if (line.size() < keyword.size() && c != keyword[line.size()]) throw std::runtime_error(ifAbsent);
        if (c == '\n') return line;
        if (line.size() == keyword.size() && c != ' ') throw std::runtime_error(ifAbsent);
        line += c;
    }
    throw std::runtime_error("a header of the input is too long");
}

void Y4mReader::ReadBytes(void* bytes, size_t count)
{
    if (fread(bytes, 1, count, mFile) == count) return;
    CheckReadable(mFile);
    throw std::runtime_error("the input is truncated");
}

Y4mWriter::Y4mWriter(FILE* file, Y4mHeader header)
    : mFile(file), mHeader(std::move(header)), mPlanarChroma(2 * mHeader.ChromaPlaneBytes())
{
    const std::string line = mHeader.line + '\n';
    WriteBytes(line.data(), line.size());
}

void Y4mWriter::Write(const Nv12Frame& frame)
{
    const size_t plane = mHeader.ChromaPlaneBytes();
    const uint8_t* const chroma = frame.data() + mHeader.LumaBytes();
    for (size_t i = 0; i < plane; ++i) {
        mPlanarChroma[i] = chroma[2 * i];
        mPlanarChroma[plane + i] = chroma[2 * i + 1];
    }
    WriteBytes(FRAME_LINE.data(), FRAME_LINE.size());
    WriteBytes(frame.data(), mHeader.LumaBytes());
    WriteBytes(mPlanarChroma.data(), mPlanarChroma.size());
}

void Y4mWriter::WriteBytes(const void* bytes, size_t count)
{
    if (fwrite(bytes, 1, count, mFile) == count && fflush(mFile) == 0) return;
    throw std::system_error(errno, std::generic_category(), "cannot write the output");
}
