/*
 * Tests Guarded and DescribeException. Guarded runs a body and returns its result; on an exception
 * it reports the error to an error sink with the Trap's label, checkpoint and details, and returns
 * the given fallback. DescribeException turns a caught exception into an error number and
 * description.
 */
#include "base/Guarded.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

TEST(Guarded, ReturnsTheBodyResultWhenNothingFails) {
    test::RecordingErrorSink sink;
    Trap trap{"MainBas.Sample"};
    EXPECT_EQ(Guarded(sink, trap, -1,
                      [&] {
                          // Setting a checkpoint does not by itself cause a report.
                          trap.checkpoint = 5;
                          return 42;
                      }),
              42);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(Guarded, ReportsLabelCheckpointAndDetailsAndReturnsFailure) {
    test::RecordingErrorSink sink;
    Trap trap{"MainBas.CountDelimters"};
    const int result = Guarded(sink, trap, 0, [&]() -> int {
        // The checkpoint and details set before the throw are what the report carries.
        trap.checkpoint = 20;
        trap.details = "i=3";
        throw std::out_of_range("index 3");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].procedure, "MainBas.CountDelimters");
    EXPECT_EQ(sink.reports[0].checkpoint, 20);
    EXPECT_EQ(sink.reports[0].details, "i=3");
    EXPECT_EQ(sink.reports[0].error.number, 9);
}

TEST(Guarded, MapsExceptionsToErrorNumbers) {
    struct Case {
        std::exception_ptr error;
        int number;
    };
    const std::vector<Case> cases = {
        {std::make_exception_ptr(AppError(1006, "Invalid date")), 1006},
        {std::make_exception_ptr(std::out_of_range("x")), 9},
        {std::make_exception_ptr(std::invalid_argument("x")), 13},
        {std::make_exception_ptr(std::bad_alloc()), 7},
        {std::make_exception_ptr(std::runtime_error("x")), 5},
        {std::make_exception_ptr(42), 5},
    };
    // An AppError keeps its own number and description, while out_of_range, invalid_argument and
    // bad_alloc map to 9, 13 and 7. Any other exception, even a thrown int, gives 5.
    for (const auto& c : cases) EXPECT_EQ(DescribeException(c.error).number, c.number);
    EXPECT_EQ(DescribeException(std::make_exception_ptr(AppError(1006, "Invalid date"))).description, "Invalid date");
}

}  // namespace
}  // namespace tv
