/*
 * Converts between an output format string and the OutputLayout of ticked fields; the string holds
 * pairs of field name and column number, each item followed by a comma. CheckColumns tests that
 * the columns run from 0 without gaps or doubles, and ColumnFaultText words its result.
 * ExampleLine shows the fields in column order.
 */
#include "settingsedit/OutputLayoutRules.h"

#include <string>
#include <vector>

#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// The position of a name here is its index into layout.fields and its LayoutField value.
constexpr std::array<std::string_view, kLayoutFieldCount> kFieldNames = {"Name", "Code", "Text",  "Date",   "Open",
                                                                         "High", "Low",  "Close", "Volume", "OI"};
// This is not a field: its pair carries the Text field's fixed text instead of a column.
constexpr std::string_view kTextField = "TextField";

// The items of a format string; the empty item after the last comma is dropped.
std::vector<std::string_view> Items(std::string_view format) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    // "Name,0,Code,1," gives four items, because the loop ends when start reaches the end and so
    // nothing follows the last comma; "a,,b" keeps its empty middle item.
    while (start < format.size()) {
        const std::size_t comma = format.find(',', start);
        if (comma == std::string_view::npos) {
            items.push_back(format.substr(start));
            break;
        }
        items.push_back(format.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

int FieldIndex(std::string_view name) {
    for (std::size_t i = 0; i < kFieldNames.size(); ++i)
        if (kFieldNames[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string BuildOutputFormat(const OutputLayout& layout) {
    std::string format;
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        const FieldColumn& field = layout.fields[i];
        if (!field.ticked) continue;
        format.append(kFieldNames[i]).append(",").append(field.column).append(",");
        // The Text field's pair is followed by the TextField pair, as in "Text,1,TextField,abc,".
        if (static_cast<LayoutField>(i) == LayoutField::Text)
            format.append(kTextField).append(",").append(layout.fixedText).append(",");
    }
    return format;
}

OutputLayout ParseOutputFormat(std::string_view format) {
    OutputLayout layout;
    const std::vector<std::string_view> items = Items(format);
    // Items are read in pairs; a last item without a partner is skipped, and so is a pair with an
    // unknown name.
    for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
        if (items[k] == kTextField) {
            layout.fixedText = std::string(items[k + 1]);
            continue;
        }
        const int index = FieldIndex(items[k]);
        if (index < 0) continue;
        layout.fields[static_cast<std::size_t>(index)] = {true, std::string(items[k + 1])};
    }
    return layout;
}

ColumnCheck CheckColumns(std::string_view format) {
    std::vector<std::string_view> columns;
    const std::vector<std::string_view> items = Items(format);
    for (std::size_t k = 0; k < items.size(); k += 2) {
        if (items[k] == kTextField) continue;
        // A name with no column item counts as an empty column, which matches no number.
        columns.push_back(k + 1 < items.size() ? items[k + 1] : std::string_view{});
    }
    if (columns.empty()) return {ColumnFault::NoField, 0};
    // Columns 0,2 give Missing 1, because nothing equals "1"; columns 0,0 give Doubled 0. The
    // lowest faulty number is reported.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string wanted = std::to_string(i);
        int found = 0;
        for (std::string_view column : columns)
            if (column == wanted) ++found;
        if (found == 0) return {ColumnFault::Missing, static_cast<int>(i)};
        if (found > 1) return {ColumnFault::Doubled, static_cast<int>(i)};
    }
    return {};
}

std::string ColumnFaultText(const ColumnCheck& check, std::string_view language) {
    const LanguageTable table(language);
    const std::string number = std::to_string(check.column);
    switch (check.fault) {
        case ColumnFault::None:
            return {};
        case ColumnFault::NoField:
            return OwnText("Settings.NoField", language);
        case ColumnFault::Missing:
            return table.Line(TextId::ColumnNumber) + number + table.Line(TextId::ColumnMissing);
        case ColumnFault::Doubled:
            return table.Line(TextId::ColumnNumber) + number + table.Line(TextId::ColumnDoubled);
    }
    return {};
}

std::string ExampleLine(std::string_view format, std::string_view dateFormat, std::string_view delimiter,
                        std::string_view fixedText) {
    const std::vector<std::string_view> items = Items(format);
    // A tab, whether given as the character or as the word, shows as a blank.
    const std::string shownDelimiter = delimiter == "\t" || delimiter == "tab" ? " " : std::string(delimiter);
    std::string example;
    bool first = true;
    // For each column from 0, the first pair naming it is written, and a column that no field has
    // adds no delimiter. With ";" and "Code,1,Date,0," the line is the date format, then ";", then
    // "Code".
    for (int column = 0; column < kLayoutFieldCount; ++column) {
        const std::string wanted = std::to_string(column);
        for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
            if (items[k] == kTextField || items[k + 1] != wanted) continue;
            if (!first) example += shownDelimiter;
            first = false;
            if (items[k] == "Date")
                example += dateFormat;
            else if (items[k] == "Text")
                example += fixedText;
            else
                example += items[k];
            break;
        }
    }
    return example;
}

// The dialog shows a tab as the word tab, and DelimiterText turns the character back into that
// word.
std::string DelimiterFromText(std::string_view text) { return text == "tab" ? "\t" : std::string(text); }

std::string DelimiterText(std::string_view delimiter) { return delimiter == "\t" ? "tab" : std::string(delimiter); }

}  // namespace tv
