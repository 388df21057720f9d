/*
 * Tests the rules that turn ticked field boxes into an output-format string of "Field,column,"
 * pairs and read such a string back. They also check the column numbers, word the faults in
 * English or Dutch, show an example line, and map the delimiter to and from its text.
 * BuildOutputFormat writes fields in a fixed field order and puts the fixed text as a TextField
 * entry right after Text. CheckColumns and ExampleLine take a format string like the one
 * BuildOutputFormat returns.
 */
#include <gtest/gtest.h>

#include "settingsedit/OutputLayoutRules.h"

namespace tv {
namespace {

// Sets only the listed fields, each ticked with its column kept as the typed text, plus the fixed
// text.
OutputLayout Layout(std::initializer_list<std::pair<LayoutField, const char*>> ticked, std::string fixed = "") {
    OutputLayout layout;
    for (const auto& [field, column] : ticked) layout[field] = {true, column};
    layout.fixedText = std::move(fixed);
    return layout;
}

TEST(OutputLayoutRules, BuildsFieldsInFixedOrderWhateverTheColumns) {
    using F = LayoutField;
    // Code has column 1 and Name column 0, yet Name comes first: the string follows the field
    // order, not the column order.
    EXPECT_EQ(BuildOutputFormat(Layout({{F::Code, "1"}, {F::Name, "0"}})), "Name,0,Code,1,");
    // Volume is listed first but written last, and the fixed text "D" follows Text as its
    // TextField pair.
    EXPECT_EQ(BuildOutputFormat(Layout({{F::Volume, "2"}, {F::Text, "1"}, {F::Code, "0"}}, "D")),
              "Code,0,Text,1,TextField,D,Volume,2,");
    // Columns are taken as typed; the check decides about them.
    EXPECT_EQ(BuildOutputFormat(Layout({{F::Date, ""}})), "Date,,");
}

TEST(OutputLayoutRules, ReadsAFormatBackIntoTheBoxes) {
    // "Bogus" matches no field and is skipped, so its column 7 lands nowhere.
    const OutputLayout layout = ParseOutputFormat("Date,0,Text,1,TextField,HH:MM,Open,2,Bogus,7,");
    EXPECT_TRUE(layout[LayoutField::Date].ticked);
    EXPECT_EQ(layout[LayoutField::Date].column, "0");
    EXPECT_TRUE(layout[LayoutField::Text].ticked);
    EXPECT_EQ(layout.fixedText, "HH:MM");
    EXPECT_EQ(layout[LayoutField::Open].column, "2");
    EXPECT_FALSE(layout[LayoutField::Code].ticked);
    // The round trip reorders the fields into the fixed order and loses the unknown entry.
    EXPECT_EQ(BuildOutputFormat(layout), "Text,1,TextField,HH:MM,Date,0,Open,2,");
}

// The expected column is compared only for Missing and Doubled, and the English text is empty when
// there is no fault.
struct ColumnCase {
    const char* format;
    ColumnFault fault;
    int column;
    const char* english;
};

// The cases show columns checked upward from 0, with the first number that is absent or repeated
// reported. "Name,1,Code,1," reports 0 missing before 1 doubled. "01" and an empty column do not
// count as 1.
TEST(OutputLayoutRules, ColumnCheckFindsTheFirstMissingOrDoubledColumn) {
    const ColumnCase cases[] = {
        {"Name,0,Code,1,", ColumnFault::None, 0, ""},
        {"Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,", ColumnFault::None, 0, ""},
        {"Name,1,Code,2,", ColumnFault::Missing, 0, "Column number 0 is not present!"},
        {"Name,0,Code,0,", ColumnFault::Doubled, 0, "Column number 0 is found more than once!"},
        {"Name,1,Code,1,", ColumnFault::Missing, 0, "Column number 0 is not present!"},
        {"Name,0,Code,1,Date,1,Open,1,", ColumnFault::Doubled, 1, "Column number 1 is found more than once!"},
        {"Name,0,Code,01,", ColumnFault::Missing, 1, "Column number 1 is not present!"},
        {"Name,0,Code,,", ColumnFault::Missing, 1, "Column number 1 is not present!"},
        // The fixed text never counts as a column, even when it looks like one.
        {"Code,0,Text,2,TextField,1,", ColumnFault::Missing, 1, "Column number 1 is not present!"},
        {"Text,0,TextField,D,", ColumnFault::None, 0, ""},
        {"", ColumnFault::NoField, 0, "Tick at least one field for the output files."},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.format);
        const ColumnCheck check = CheckColumns(c.format);
        EXPECT_EQ(check.fault, c.fault);
        // None and NoField carry no column number, so check.column is left unchecked for them.
        if (c.fault != ColumnFault::None && c.fault != ColumnFault::NoField) {
            EXPECT_EQ(check.column, c.column);
        }
        EXPECT_EQ(ColumnFaultText(check, "English"), c.english);
    }
}

TEST(OutputLayoutRules, ColumnMessagesInDutch) {
    // The language is chosen by its name, and each fault kind has its own sentence with the number
    // put in.
    EXPECT_EQ(ColumnFaultText({ColumnFault::Missing, 3}, "Nederlands"), "Kolomnummer 3 is niet aanwezig!");
    EXPECT_EQ(ColumnFaultText({ColumnFault::Doubled, 0}, "Nederlands"), "Kolomnummer 0 komt meerder malen voor!");
}

TEST(OutputLayoutRules, ExampleLineShowsFieldsInColumnOrder) {
    // The eight-column layout ends at Volume with column 7, so the example has eight parts.
    const char* eightColumns = "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";
    struct Case {
        const char* format;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {eightColumns, ",", "Code,D,YYYYMMDD,Open,High,Low,Close,Volume"},
        {"Name,1,Code,0,Date,2,", "|", "Code|Name|YYYYMMDD"},
        {"Name,1,Code,0,", "\t", "Code Name"},
        {"Name,1,Code,0,", "tab", "Code Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The arguments are the format, the date-format text shown for Date, the delimiter, and
        // the fixed text shown for Text. Fields are joined in column order. A tab, given as the
        // character or as "tab", shows as a space.
        EXPECT_EQ(ExampleLine(c.format, "YYYYMMDD", c.delimiter, "D"), c.expected);
    }
}

TEST(OutputLayoutRules, TabIsTheOnlyNamedDelimiter) {
    // Only "tab" is translated; any other text, such as ":" or "::", is used unchanged in both
    // directions.
    EXPECT_EQ(DelimiterFromText("tab"), "\t");
    EXPECT_EQ(DelimiterFromText(":"), ":");
    EXPECT_EQ(DelimiterText("\t"), "tab");
    EXPECT_EQ(DelimiterText("::"), "::");
}

}  // namespace
}  // namespace tv
