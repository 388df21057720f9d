/*
 * Tests the number readers. ParseWholeNumber and ParseDecimalNumber accept the whole trimmed text
 * or give no value. LeadingNumberValue reads a prefix and clamps at the double range.
 * RoundedToLong refuses what a long cannot hold. DutchLocale switches the process to a
 * decimal-comma locale so the last test can show that parsing still expects a point.
 */
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include "base/SettingsValues.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

TEST(ParseWholeNumber, AcceptsOnlyWholeNumbersThatFit) {
    struct Case {
        const char* text;
        std::optional<long> value;
    };
    // Surrounding spaces and one sign are allowed. Hex, fractions, trailing text and values past
    // the long range give nullopt rather than wrapping.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {" 7 ", 7},
        {"+5", 5},
        {"-3", -3},
        {"9223372036854775807", 9223372036854775807L},
        {"99999999999999999999", std::nullopt},  // does not fit: no exception, no value
        {"-99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseDecimalNumber, ReadsAPointAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Exponents and a missing leading digit are read. A comma, an overflow to infinity, and the
    // words nan and inf are refused.
    const Case cases[] = {
        {"0.5", 0.5},       {"12", 12.0},          {" -1.25 ", -1.25},    {"+2.5", 2.5},
        {"1e3", 1000.0},    {".5", 0.5},           {"0,5", std::nullopt}, {"1e999", std::nullopt},
        {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1.5x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimalNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumberValue, TakesThePrefixAndSaturatesBeyondADouble) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.6abc", 12.6},
        {"abc", 0.0},
        {"-", 0.0},
        {"1e-999", 0.0},
        {"1e999", std::numeric_limits<double>::max()},
        {"-1e999", -std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingNumberValue(c.text), c.value) << '"' << c.text << '"';
    // A prefix too big for a long gives nullopt, 12.5 rounds up to 13, and the most negative long
    // still fits.
    EXPECT_EQ(RoundedToLong(LeadingNumberValue("99999999999999999999")), std::nullopt);
    EXPECT_EQ(RoundedToLong(12.5), 13);
    EXPECT_EQ(RoundedToLong(-9223372036854775808.0), std::numeric_limits<long>::min());
}

// Sets a Dutch locale (decimal comma) for the whole process for the length
// of a test, as a window program gets from the desktop. The locale is built
// into a scratch folder when the system has none.
class DutchLocale {
public:
    DutchLocale() {
        // The current locale name is saved first so the destructor can put it back.
        previous_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"nl_NL.UTF-8", "nl_NL.utf8", "nl_NL"})
            if (Set(name)) return;
        // If no installed Dutch locale exists, localedef builds one under the scratch folder, and
        // LOCPATH points the C library there. A failing exit status is ignored when the locale
        // files were made anyway.
        const std::string built = dir_.folder() + "nl_NL.UTF-8";
        const std::string command = "localedef -i nl_NL -f UTF-8 '" + built + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(built)) return;
        ::setenv("LOCPATH", dir_.folder().c_str(), 1);
        Set("nl_NL.UTF-8");
    }
    ~DutchLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        std::locale::global(std::locale::classic());
        ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    bool Set(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr) return false;
        try {
            // The C++ global locale is set as well. A name the C++ library rejects is ignored, and
            // the C locale alone decides active.
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {}
        // Only a locale with a decimal comma shows the fault.
        active_ = std::localeconv()->decimal_point[0] == ',';
        return active_;
    }

    test::ScratchDir dir_;
    std::string previous_;
    bool active_ = false;
};

TEST(NumbersInADutchLocale, ReadAndWriteWithAPoint) {
    DutchLocale dutch;
    if (!dutch.active()) GTEST_SKIP() << "no Dutch locale can be had on this machine";
    EXPECT_EQ(ParseDecimalNumber("0.5"), 0.5);
    EXPECT_EQ(ParseDecimalNumber("0,5"), std::nullopt);
    EXPECT_EQ(NumericPrefix("0.5"), 0.5);
    EXPECT_EQ(NumericPrefixLong("12.6"), 13);
    EXPECT_EQ(TextToBool("0.5"), true);
    EXPECT_EQ(TextToBool("0.0"), false);
}

}  // namespace
}  // namespace tv
