/*
 * Captures what the logging functions send and checks priorities, line length and layout, and how
 * an exception's message is cut.
 */
#include "frcAlgorithm/common/log.h"

#include <gmock/gmock.h>

#include "frcAlgorithm/common/cost_timer.h"
#include "frcAlgorithm/nuv/source/exception.h"
#include "tests/support/log_capture.h"

using testing::ElementsAre;
using testing::FieldsAre;

TEST(Log, LevelsMapToPrioritiesAndAnInvalidOneIsReported)
{
    const LogCapture log;
    // The last level is not a known one: its own text is lost and a report goes out at priority 6
    // instead.
    for (const unsigned level : {0u, 1u, 2u, 3u, 4u, ~0u}) OhosLogPrint(level, "T", "100%%");
    EXPECT_THAT(log.Lines(),
                ElementsAre(FieldsAre(4, "T", "100%"), FieldsAre(3, "T", "100%"), FieldsAre(5, "T", "100%"),
                            FieldsAre(6, "T", "100%"), FieldsAre(7, "T", "100%"),
                            FieldsAre(6, "T", "OhosLogPrint fail, level 4294967295 invalid")));
}

TEST(Log, ALineIsSentWholeOrNotAtAll)
{
    const LogCapture log;
    // Only the 1023 characters come through. The empty line and the one of 1024 leave no trace,
    // not even a shortened one.
    for (const int length : {0, 1023, 1024}) OhosLogPrint(0, "T", "%s", std::string(length, 'x').c_str());
    EXPECT_EQ(log.Text(), std::string(1023, 'x') + "\n");
}

TEST(Log, TheCostLineHasItsFixedLayout)
{
    const LogCapture log;
    testing::internal::CaptureStdout();
    // From 5.999900 s to 7.000400 s is 1000.5 ms, which takes a borrow from the seconds. The
    // function name is cut to 24 characters and appears only in the log, not on stdout.
    LogAndPrintCost("step", MillisecondsBetween({5, 999900}, {7, 400}), {"aFunctionWithANameThatIsTooLong", 7});
    const std::string line = "[QK_VORLANE]===[ step                                     ]=== cost:   1000.500 ms\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_THAT(log.Lines(), ElementsAre(FieldsAre(4, "QK_VORLANE", "[ aFunctionWithANameThatIs - 7    ] " + line)));
}

TEST(Log, AnExceptionsMessageIsCutToFit)
{
    EXPECT_STREQ(nuv::Exception(-3, "no %s", "luck").message, "Error(-3):no luck");
    // The number alone is padded to 400 characters, of which the message keeps what fits in 255.
    EXPECT_EQ(strlen(nuv::Exception(1, "%400d", 1).message), 255u);
}
