/*
 * Tests the date conversions: ConvertDate rewrites a date text from one format pattern to another,
 * Convert2YYYYMMDD turns a formatted date into an eight-digit sort key, ConvertBack2DateFormat
 * writes such keys back into a field of delimited lines, and DateConverter must match ConvertDate
 * for every pair of formats it is given. Errors go to a recording sink so each test can check
 * whether anything was reported. Month names are read in English or Dutch, and two-digit years are
 * split into centuries by a pivot year.
 */
#include "convert/Dates.h"

#include <gtest/gtest.h>

#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

// The input format, the output format, the date text in the input format, and the text ConvertDate
// should give.
struct DateConversionCase {
    const char* in;
    const char* out;
    const char* date;
    const char* expected;
};

class ConvertDateTest : public ::testing::TestWithParam<DateConversionCase> {};

TEST_P(ConvertDateTest, ReadsAndWrites) {
    const DateConversionCase& c = GetParam();
    test::RecordingErrorSink errors;
    // The result is seeded, so a case passes only if ConvertDate overwrites it.
    std::string result = "untouched";
    EXPECT_TRUE(ConvertDate(c.in, c.out, c.date, result, errors));
    EXPECT_EQ(result, c.expected);
    EXPECT_TRUE(errors.reports.empty());
}

// Short or partial input still succeeds and gives just the output's separators: "2024-03" has no
// day and gives "//", and the seven-digit "2024037" under YYYYMMDD gives "--". Quotes around the
// date are dropped, and one-digit months and days are read. Two-digit years 79 and 80 fall on
// either side of the pivot: 2079 and 1980.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertDateTest,
                         ::testing::Values(DateConversionCase{"YYYY-MM-DD", "DD-MM-YY", "2024-03-07", "07-03-24"},
                                           DateConversionCase{"YYYY-MM-DD", "MMDDYY", "2024-03-07", "030724"},
                                           DateConversionCase{"YYYY-MM-DD", "DD MMM YYYY", "2024-03-07", "07 Mar 2024"},
                                           DateConversionCase{"MM/DD/YY", "YYYY-MM-DD", "03/07/79", "2079-03-07"},
                                           DateConversionCase{"MM/DD/YY", "YYYY-MM-DD", "03/07/80", "1980-03-07"},
                                           DateConversionCase{"YYYY.MM.DD", "YYYY-MM-DD", "2024.03.07", "2024-03-07"},
                                           DateConversionCase{"YYYY-MM-DD", "MM/DD/YY", "2024-03", "//"},
                                           DateConversionCase{"MM/DD/YYYY", "YYYY-MM-DD", "3/7/2024", "2024-03-07"},
                                           DateConversionCase{"YYYY-MM-DD", "YYYY-MM-DD", "\"2024-03-07\"",
                                                              "2024-03-07"},
                                           DateConversionCase{"DD MM YY", "YYYY-MM-DD", "07 03 24", "2024-03-07"},
                                           DateConversionCase{"YYYY-MM-DD", "DD MM YY", "2024-03-07", "07 03 24"},
                                           DateConversionCase{"DD.MM.YYYY", "YYYY-MM-DD", "07.03.2024", "2024-03-07"},
                                           DateConversionCase{"MM.DD.YYYY", "YYYY-MM-DD", "03.07.2024", "2024-03-07"},
                                           // A month name counts as its number, in English or Dutch.
                                           DateConversionCase{"DD MMM YYYY", "YYYY-MM-DD", "07 Mrt 2024", "2024-03-07"},
                                           DateConversionCase{"DD-MMM-YYYY", "DD/MM/YYYY", "07-mar-2024", "07/03/2024"},
                                           DateConversionCase{"YYYYMMDD", "YYYY-MM-DD", "2024037", "--"}));

// Each call returns false yet copies the input unchanged into the result, so "x" becomes "N/A" and
// then "".
TEST(ConvertDate, NotAvailableAndEmptyComeBackUnchanged) {
    test::RecordingErrorSink errors;
    std::string result = "x";
    EXPECT_FALSE(ConvertDate("YYYY-MM-DD", "MM/DD/YY", "N/A", result, errors));
    EXPECT_EQ(result, "N/A");
    EXPECT_FALSE(ConvertDate("YYYY-MM-DD", "MM/DD/YY", "", result, errors));
    EXPECT_EQ(result, "");
}

// An output pattern the converter has no rule for makes it return false before the result is
// touched.
TEST(ConvertDate, OutputFormatWithoutRuleLeavesResult) {
    test::RecordingErrorSink errors;
    std::string result = "kept";
    EXPECT_FALSE(ConvertDate("YYYY-MM-DD", "QQ-MM-DD", "2024-03-07", result, errors));
    EXPECT_EQ(result, "kept");
}

// A month with no name reports one error, with the procedure name and both formats joined by CRLF
// in its details.
TEST(ConvertDate, MonthWithoutNameIsReportedWithFormats) {
    test::RecordingErrorSink errors;
    std::string result = "kept";
    EXPECT_FALSE(ConvertDate("YYYY-MM-DD", "DD MMM YYYY", "2024-xx-07", result, errors));
    EXPECT_EQ(result, "kept");
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].procedure, "ConvertBas.ConvertDatum");
    EXPECT_EQ(errors.reports[0].details, "In:YYYY-MM-DD\r\nOut:DD MMM YYYY");
}

TEST(ConvertDate, DutchMonthNamesWhenAsked) {
    test::RecordingErrorSink errors;
    std::string result;
    // With MonthNames::Dutch, October is written as "Okt".
    EXPECT_TRUE(ConvertDate("YYYY-MM-DD", "DD-MMM-YYYY", "2024-10-07", result, errors, MonthNames::Dutch));
    EXPECT_EQ(result, "07-Okt-2024");
}

// Every offered format reads back what it writes, as a date and as a sort key.
TEST(DateFormats, EveryOfferedFormatReadsBackWhatItWrites) {
    // The dates cover two centuries and both one- and two-digit day and month values, such as 09
    // and 31.
    const char* isoDates[] = {"2024-03-07", "1999-12-31", "2001-01-09", "2030-10-28"};
    for (MonthNames names : {MonthNames::English, MonthNames::Dutch}) {
        for (std::string_view format : kOutputDateFormats) {
            for (const char* iso : isoDates) {
                SCOPED_TRACE(std::string(format) + " " + iso);
                test::RecordingErrorSink errors;
                std::string shown, back;
                // A round trip through every offered format must give the ISO text back, under
                // both sets of month names.
                ASSERT_TRUE(ConvertDate("YYYY-MM-DD", format, iso, shown, errors, names));
                ASSERT_TRUE(ConvertDate(format, "YYYY-MM-DD", shown, back, errors, names));
                EXPECT_EQ(back, iso);
                std::string key = std::string(iso);
                // The sort key is the ISO date without dashes: "2024-03-07" becomes "20240307".
                key.erase(std::remove(key.begin(), key.end(), '-'), key.end());
                EXPECT_EQ(Convert2YYYYMMDD(shown, format, errors), key);
                std::vector<std::string> lines = {"X," + key + ",1.5"};
                // Field 1 is the second field of each line, so only the key between the first two
                // commas is rewritten.
                ConvertBack2DateFormat(lines, format, 1, ",", errors, names);
                EXPECT_EQ(lines[0], "X," + shown + ",1.5");
                EXPECT_TRUE(errors.reports.empty());
            }
        }
    }
}

struct KeyCase {
    const char* date;
    const char* format;
    const char* key;
};

class Convert2YYYYMMDDTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Convert2YYYYMMDDTest, GivesSortKey) {
    test::RecordingErrorSink errors;
    EXPECT_EQ(Convert2YYYYMMDD(GetParam().date, GetParam().format, errors), GetParam().key);
}

// Convert2YYYYMMDD places two-digit year 80 in 2080 and 81 in 1981, which is one year later than
// the split ConvertDate uses above. Month names are read in any letter case, and "N/A" gives an
// empty key.
INSTANTIATE_TEST_SUITE_P(
    Cases, Convert2YYYYMMDDTest,
    ::testing::Values(KeyCase{"07-03-80", "DD-MM-YY", "20800307"}, KeyCase{"07-03-81", "DD-MM-YY", "19810307"},
                      KeyCase{"07 Mrt 2024", "DD MMM YYYY", "20240307"},
                      KeyCase{"07 mar 2024", "DD MMM YYYY", "20240307"}, KeyCase{"3/7/2024", "MM/DD/YYYY", "20240307"},
                      KeyCase{"07.03.2024", "DD.MM.YYYY", "20240307"}, KeyCase{"24.03.07", "YY.MM.DD", "20240307"},
                      KeyCase{"N/A", "MM/DD/YY", ""}));

// The converter that reads its formats once must give what the general
// conversion gives, for every offered format and for dates that do not fit.
TEST(DateConverter, AgreesWithTheGeneralConversion) {
    // Most of these dates fit only some formats or none, so both the failure paths and the results
    // left "unchanged" are compared.
    const char* const dates[] = {"2024-03-07", "07 Mar 2024", "07 Mrt 2024",  "03/07/24",   "20240307",
                                 "070324",     "24.03.07",    "7-3-2024",     "",           "N/A",
                                 "31/12/99",   "garbage",     "\"03/07/24\"", "12-Xyz-2024"};
    for (const auto in : kOutputDateFormats)
        for (const auto out :
             {std::string_view("YYYY-MM-DD"), std::string_view("DD MMM YYYY"), std::string_view("YYMMDD")})
            for (const char* date : dates) {
                SCOPED_TRACE(std::string(in) + " -> " + std::string(out) + ": " + date);
                test::RecordingErrorSink errors;
                std::string expected = "unchanged", got = "unchanged";
                const bool expectedOk = ConvertDate(in, out, date, expected, errors);
                // DateConverter takes no error sink, so only the returned flag and the text are
                // compared, not the errors reported.
                const bool ok = DateConverter(in, out).Convert(date, got);
                EXPECT_EQ(ok, expectedOk);
                EXPECT_EQ(got, expected);
            }
}

TEST(ConvertBack2DateFormat, WritesKeysInFormat) {
    test::RecordingErrorSink errors;
    std::vector<std::string> lines = {"AAPL,20240307,1", "no delimiter here"};
    ConvertBack2DateFormat(lines, "DD/MMM/YYYY", 1, ",", errors, MonthNames::Dutch);
    EXPECT_EQ(lines[0], "AAPL,07/Mrt/2024,1");
    // A line without the delimiter has no second field and comes back untouched.
    EXPECT_EQ(lines[1], "no delimiter here");
    lines = {"AAPL;20240307;1"};
    // Without a MonthNames argument the call takes its default, and this numeric format needs no
    // month names.
    ConvertBack2DateFormat(lines, "DDMMYYYY", 1, ";", errors);
    EXPECT_EQ(lines[0], "AAPL;07032024;1");
}

TEST(ConvertMonthString2Int, FindsEnglishAndDutchNames) {
    test::RecordingErrorSink errors;
    EXPECT_EQ(ConvertMonthString2Int("okt", errors), "10");
    EXPECT_EQ(ConvertMonthString2Int("May", errors), "05");
    EXPECT_EQ(ConvertMonthString2Int("MRT", errors), "03");
    EXPECT_EQ(ConvertMonthString2Int("Dec", errors), "12");
    // A name matching no month gives "01" rather than an empty string.
    EXPECT_EQ(ConvertMonthString2Int("xyz", errors), "01");
}

}  // namespace
}  // namespace tv
