// Prices and volumes from outside: only finite decimal numbers fit to write
// become part of a quote; RFC 4180 quoting is read before they are judged.

#include "convert/QuoteNumbers.h"

#include <gtest/gtest.h>

#include "convert/CsvFields.h"

namespace tv {
namespace {

TEST(ReadQuoteNumber, TakesOnlyFiniteDecimalsFitToWrite) {
    struct Case {
        const char* field;
        NumberProblem problem;
        const char* plain;
    };
    const Case cases[] = {
        {"185.64", NumberProblem::None, "185.64"},
        {"82488674", NumberProblem::None, "82488674"},
        {"82488674.0", NumberProblem::None, "82488674.0"},
        {"7.", NumberProblem::None, "7."},
        {".5", NumberProblem::None, "0.5"},
        {"-3.25", NumberProblem::None, "-3.25"},
        {"+3.25", NumberProblem::None, "3.25"},
        {" 12 ", NumberProblem::None, "12"},
        {"\t12\r", NumberProblem::None, "12"},
        {"0", NumberProblem::None, "0"},
        {"0e999999", NumberProblem::None, "0"},
        {"1.5e3", NumberProblem::None, "1500"},
        {"1.25E-2", NumberProblem::None, "0.0125"},
        {"185.63999938964844", NumberProblem::None, "185.63999938964844"},
        {"1e-15", NumberProblem::None, "0.000000000000001"},
        {"999999999999999", NumberProblem::None, "999999999999999"},
        {"", NumberProblem::Missing, ""},
        {"   ", NumberProblem::Missing, ""},
        {"NaN", NumberProblem::NotADecimal, ""},
        {"nan", NumberProblem::NotADecimal, ""},
        {"inf", NumberProblem::NotADecimal, ""},
        {"-Infinity", NumberProblem::NotADecimal, ""},
        {"0x1p3", NumberProblem::NotADecimal, ""},
        {"0x10", NumberProblem::NotADecimal, ""},
        {"1.2.3", NumberProblem::NotADecimal, ""},
        {"1,234.5", NumberProblem::NotADecimal, ""},
        {"1 234", NumberProblem::NotADecimal, ""},
        {"12abc", NumberProblem::NotADecimal, ""},
        {"1e", NumberProblem::NotADecimal, ""},
        {".", NumberProblem::NotADecimal, ""},
        {"-", NumberProblem::NotADecimal, ""},
        {"null", NumberProblem::NotADecimal, ""},
        {"1e308", NumberProblem::OutOfRange, ""},
        {"-1e308", NumberProblem::OutOfRange, ""},
        {"1e-320", NumberProblem::OutOfRange, ""},
        {"1e15", NumberProblem::OutOfRange, ""},
        {"1000000000000000", NumberProblem::OutOfRange, ""},
        {"1e-16", NumberProblem::OutOfRange, ""},
        {"0.0000000000000001", NumberProblem::OutOfRange, ""},
        {"1e99999999999999999999", NumberProblem::OutOfRange, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.field + "'");
        std::string plain = "old";
        EXPECT_EQ(ReadQuoteNumber(c.field, plain), c.problem);
        if (c.problem == NumberProblem::None) {
            EXPECT_EQ(plain, c.plain);
        }
    }
}

TEST(CsvFieldSplitter, ReadsQuotedFieldsAsRfc4180Says) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"", {""}},
        {R"(2024-01-02,"1,234.5",3)", {"2024-01-02", "1,234.5", "3"}},
        {R"("a ""quoted"" word",x)", {R"(a "quoted" word)", "x"}},
        {R"("",1)", {"", "1"}},
        {R"(" 12 ",1)", {" 12 ", "1"}},
        {R"(1,"2")", {"1", "2"}},
        {R"(1,"unterminated, still one field)", {"1", "unterminated, still one field"}},
        {R"(ab"c,d)", {R"(ab"c)", "d"}},
    };
    CsvFieldSplitter splitter;
    std::vector<std::string_view> fields;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        splitter.Split(c.line, fields);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields);
    }
}

}  // namespace
}  // namespace tv
