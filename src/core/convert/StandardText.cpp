#include "convert/StandardText.h"

#include "base/LargeText.h"
#include "convert/CalendarDays.h"
#include "convert/Normalise.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"

namespace tv {

StandardTextBuilder::StandardTextBuilder(bool allInOne, bool ascendingDates, bool sourceAscending,
                                         std::size_t sizeHint)
    : allInOne_(allInOne), ascendingDates_(ascendingDates), sourceAscending_(sourceAscending) {
    ReserveText(out_, sizeHint);
}

void StandardTextBuilder::Header(std::string_view line) {
    if (!allInOne_) {
        AppendLine(out_, line);
        return;
    }
    CloseBlock();
    header_.assign(line);
    haveBlock_ = true;
}

void StandardTextBuilder::Data(std::string_view line) {
    if (!allInOne_) {
        AppendLine(out_, line);
        return;
    }
    haveBlock_ = true;
    AppendLine(block_, line);
}

void StandardTextBuilder::CloseBlock() {
    if (!haveBlock_) return;
    // As FinishFundBlock, but block_ keeps its room for the next fund.
    TrimBlankLines(block_, true, true);
    if (ascendingDates_ != sourceAscending_) ReverseLineOrder(block_);
    AppendLine(out_, header_);
    if (!block_.empty()) AppendLine(out_, block_);
    block_.clear();
    header_.clear();
    haveBlock_ = false;
}

std::string StandardTextBuilder::Finish() {
    CloseBlock();
    TrimBlankLines(out_, true, true);
    return std::move(out_);
}

void AppendStandardDate(std::string& out, std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '"')) field.remove_prefix(1);
    while (!field.empty() && field.back() == '"') field.remove_suffix(1);
    if (field.size() >= 9 && IsDigits(field)) {
        out += IsoDateOfUnixSeconds(LeadingNumber(field));
        return;
    }
    const std::size_t cut = field.find_first_of(" T");
    out.append(field.substr(0, cut));
}

std::string FinishFundBlock(std::string lines, std::string_view headerLine, bool sourceAscending,
                            bool ascendingDates) {
    TrimBlankLines(lines, true, true);
    if (ascendingDates != sourceAscending) ReverseLineOrder(lines);
    std::string out;
    out.reserve(headerLine.size() + lines.size() + 4);
    AppendLine(out, headerLine);
    if (!lines.empty()) AppendLine(out, lines);
    return out;
}

void AppendStandardQuote(std::string& out, std::string_view date, std::string_view open, std::string_view high,
                         std::string_view low, std::string_view close, std::string_view volume) {
    AppendStandardDate(out, date);
    out.push_back(',');
    AppendNormalisedDecimals(out, open);
    out.push_back(',');
    AppendNormalisedDecimals(out, high);
    out.push_back(',');
    AppendNormalisedDecimals(out, low);
    out.push_back(',');
    const std::size_t closeAt = out.size();
    AppendNormalisedDecimals(out, close);
    const std::size_t closeLength = out.size() - closeAt;
    out.push_back(',');
    out.append(out, closeAt, closeLength);
    out.push_back(',');
    out.append(volume);
}

}  // namespace tv
