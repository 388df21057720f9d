// Feeds arbitrary date texts to the date routines. The first byte picks the
// format the date is read in, the second the format it is written in (the
// 23 offered formats and the reading-only ones), the rest is the date.
// Bytes 2 to 4 also make a real date of 1981 to 2079: written in any offered
// format it must read back to the same date and the same sort key.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "FuzzSupport.h"
#include "base/DayNumber.h"

namespace {

// The offered formats first, then those only read or written.
std::string_view FormatOf(std::uint8_t byte) {
    static constexpr std::array<std::string_view, 6> kFurther = {"YYYY MM DD", "MM DD YYYY", "DD MM YYYY",
                                                                 "MM DD YY",   "YY/DD/MM",   "XX"};
    const std::size_t index = byte % (tv::kOutputDateFormats.size() + kFurther.size());
    return index < tv::kOutputDateFormats.size() ? tv::kOutputDateFormats[index]
                                                 : kFurther[index - tv::kOutputDateFormats.size()];
}

// Two-digit years of 1981 to 2079 read back the same in both expansion rules.
void RoundTrip(std::string_view format, std::uint8_t yearByte, std::uint8_t monthByte, std::uint8_t dayByte) {
    const int year = 1981 + yearByte % 99;
    const int month = 1 + monthByte % 12;
    const int day = 1 + dayByte % tv::DaysInMonth(year, month);
    const std::string iso = fmt::format("{:04}-{:02}-{:02}", year, month, day);
    const std::string key = fmt::format("{:04}{:02}{:02}", year, month, day);
    tv::NullErrorSink errors;
    std::string shown, back;
    if (!tv::ConvertDate("YYYY-MM-DD", format, iso, shown, errors)) std::abort();
    if (!tv::ConvertDate(format, "YYYY-MM-DD", shown, back, errors) || back != iso) std::abort();
    if (tv::Convert2YYYYMMDD(shown, format, errors) != key) std::abort();
    std::vector<std::string> lines = {"AAPL," + key + ",1.00"};
    tv::ConvertBack2DateFormat(lines, format, 1, ",", errors);
    if (lines[0] != "AAPL," + shown + ",1.00") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view inFormat = FormatOf(data[0]);
    const std::string_view outFormat = FormatOf(data[1]);
    const std::string date(reinterpret_cast<const char*>(data + 2), size - 2);
    tv::NullErrorSink errors;

    std::string result;
    tv::ConvertDate(inFormat, outFormat, date, result, errors,
                    (data[1] & 0x80) ? tv::MonthNames::Dutch : tv::MonthNames::English);
    const std::string key = tv::Convert2YYYYMMDD(date, inFormat, errors);
    tv::ConvertMonthString2Int(date, errors);
    tv::ParseDateLayout(date);

    // The key written back, as the date sort does, inside a line of three fields.
    std::vector<std::string> lines = {"AAPL," + key + ",1.00", date, key};
    tv::ConvertBack2DateFormat(lines, outFormat, 1, ",", errors);
    tv::ConvertBack2DateFormat(lines, date, 0, ",", errors);
    if (size >= 5)
        RoundTrip(tv::kOutputDateFormats[data[1] % tv::kOutputDateFormats.size()], data[2], data[3], data[4]);
    return 0;
}
