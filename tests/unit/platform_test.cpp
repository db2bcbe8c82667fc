#include <dlfcn.h>
#include <gmock/gmock.h>

#include <cstdlib>

#include "frcAlgorithm/common/log.h"
#include "platform/device_path.h"
#include "platform/simd.h"

using testing::EndsWith;

TEST(Platform, StandardErrorShowsProgressOnlyOnRequest)
{
    testing::internal::CaptureStderr();
    unsetenv("VORLANE_LOG");
    OhosLogPrint(LEVEL_INFO, "T", "hidden");
    OhosLogPrint(LEVEL_WARN, "T", "careful");
    setenv("VORLANE_LOG", "info", 1);
    OhosLogPrint(LEVEL_INFO, "T", "shown\n");
    unsetenv("VORLANE_LOG");
    // A line break is added to "careful", which lacks one, and not doubled after "shown".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "T WARN: careful\nT INFO: shown\n");
}

TEST(Platform, DevicePathsNeverLeadToTheRealRoot)
{
    setenv("VORLANE_ROOT", "/some/where", 1);
    EXPECT_EQ(platform::DevicePath("/data/x"), "/some/where/data/x");
    // An empty root, the root itself and a path that resolves to it are each replaced by a
    // directory named vorlane-root.
    for (const char* root : {"", "/", "/usr/.."}) {
        setenv("VORLANE_ROOT", root, 1);
        EXPECT_THAT(platform::DevicePath("/data/x"), EndsWith("/vorlane-root/data/x"));
    }
    unsetenv("VORLANE_ROOT");
}

TEST(Platform, PropertiesComeFromTheEnvironmentAndFitTheirBuffer)
{
    void* library = dlopen(platform::DevicePath("/vendor/lib64/libvexa_utils.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto get = reinterpret_cast<int (*)(const char*, char*, const char*)>(dlsym(library, "GetProperty"));
    // The mark at index 16 lies just behind the 16 bytes a property may fill, 15 characters and
    // the terminator.
    char value[18] = "................!";
    EXPECT_EQ(get("some.testKey", value, ""), 0);
    setenv("SOME_TESTKEY", "0123456789abcdefghij", 1);
    EXPECT_EQ(get("some.testKey", value, ""), 15);
    EXPECT_STREQ(value, "0123456789abcde");
    EXPECT_EQ(value[16], '!');
    unsetenv("SOME_TESTKEY");
}

TEST(Simd, TheLastGroupOfARowEndsWithTheRow)
{
    std::vector<int> starts;
    simd::ForEachGroup<8>(19, [&](int x) { starts.push_back(x); });
    // The last group starts at 19 - 8 = 11 and visits 11 to 15 a second time, so a callback must
    // bear repeated positions.
    EXPECT_THAT(starts, testing::ElementsAre(0, 8, 11));
}

TEST(Simd, AnUnsignedSaturatedSumStopsAtTheLargestValueOnly)
{
    // Lane 0 adds up to 40000, which a signed sum would have cut to 32767.
    const simd::U16x8 sums = simd::AddSaturate(simd::U16x8{30000, 40000, 65535, 1, 0, 0, 0, 0},
                                               simd::U16x8{10000, 30000, 1, 2, 0, 0, 0, 65535});
    for (const auto& [lane, sum] : {std::pair{0, 40000}, {1, 65535}, {2, 65535}, {3, 3}, {4, 0}, {7, 65535}}) {
        EXPECT_EQ(sums[lane], sum) << lane;
    }
}
