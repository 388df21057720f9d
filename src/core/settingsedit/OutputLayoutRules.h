#pragma once
// The column layout of the output files as the settings dialog edits it: ten
// quote fields, each ticked or not with its column number, and a fixed text.
// Builds the output format string from the boxes, reads one back into them,
// checks that the columns are 0 to n-1, each once, and makes the example line.

#include <array>
#include <string>
#include <string_view>

namespace tv {

// The fields in the fixed order the format string lists them.
enum class LayoutField { Name, Code, Text, Date, Open, High, Low, Close, Volume, OI };
inline constexpr int kLayoutFieldCount = 10;

struct FieldColumn {
    bool ticked = false;
    std::string column;  // as typed
};

struct OutputLayout {
    std::array<FieldColumn, kLayoutFieldCount> fields;
    std::string fixedText;  // the value of "TextField", written with the Text field

    FieldColumn& operator[](LayoutField field) { return fields[static_cast<std::size_t>(field)]; }
    const FieldColumn& operator[](LayoutField field) const { return fields[static_cast<std::size_t>(field)]; }
};

// The format string of the ticked fields in the fixed order, columns as typed:
// "Name,0,Code,1," or "Code,0,Text,1,TextField,D,...".
std::string BuildOutputFormat(const OutputLayout& layout);

// The fields a format string names, ticked with their columns; unknown names
// are skipped. Fields it does not name are unticked with an empty column.
OutputLayout ParseOutputFormat(std::string_view format);

enum class ColumnFault { None, NoField, Missing, Doubled };

struct ColumnCheck {
    ColumnFault fault = ColumnFault::None;
    int column = 0;  // the first column found missing or doubled
    bool ok() const { return fault == ColumnFault::None; }
};

// With n fields (the fixed text not counted), every column 0 to n-1 must be
// used exactly once; columns are compared as text, so "01" is not column 1.
// Columns are examined in ascending order, "missing" before "doubled". A
// layout without any field is refused too: it would write empty files.
ColumnCheck CheckColumns(std::string_view format);

// The message for a fault, in the language given ("Column number 0 is not
// present!"); empty for a sound layout.
std::string ColumnFaultText(const ColumnCheck& check, std::string_view language);

// The field names in column order, "Date" shown as the date format, "Text" as
// the fixed text, joined by the delimiter (a tab shows as a blank). Meant for
// a layout that passed CheckColumns.
std::string ExampleLine(std::string_view format, std::string_view dateFormat, std::string_view delimiter,
                        std::string_view fixedText);

// The delimiter list entry "tab" stands for the tab character; other texts
// stand for themselves.
std::string DelimiterFromText(std::string_view text);
std::string DelimiterText(std::string_view delimiter);

}  // namespace tv
