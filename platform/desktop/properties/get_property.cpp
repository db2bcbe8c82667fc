// Stands in for the phone's property library, with the environment as its store: the property
// "vendor.kestava.isDumpImg" is the variable VENDOR_KESTAVA_ISDUMPIMG.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr size_t VALUE_SIZE = 16;

// Writes the value, cut to fit 16 bytes with its terminator, and returns its length.
extern "C" __attribute__((visibility("default"))) int GetProperty(const char* key, char* value, const char* fallback)
{
    char name[128] = {};
    for (size_t i = 0; key[i] != '\0' && i + 1 < sizeof name; ++i) {
        name[i] = key[i] == '.' ? '_' : static_cast<char>(toupper(static_cast<unsigned char>(key[i])));
    }
    const char* text = secure_getenv(name);
    snprintf(value, VALUE_SIZE, "%s", text ? text : fallback);
    return static_cast<int>(strlen(value));
}
