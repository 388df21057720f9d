#include "convert/StandardText.h"

#include "base/LargeText.h"
#include "convert/CalendarDays.h"
#include "convert/Normalise.h"
#include "convert/QuoteNumbers.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"

namespace tv {

StandardTextBuilder::StandardTextBuilder(bool allInOne, bool ascendingDates, bool sourceAscending, std::size_t sizeHint,
                                         ConversionNotes* notes)
    : allInOne_(allInOne), ascendingDates_(ascendingDates), sourceAscending_(sourceAscending), notes_(notes) {
    ReserveText(out_, sizeHint);
}

namespace {

// The bit map of a fund's dates covers the years 1800 to 2199, 372 bits a year.
constexpr std::uint32_t kFirstMappedYear = 1800;
constexpr std::uint32_t kMappedYears = 400;
constexpr std::size_t kDateBitWords = (kMappedYears * 372 + 63) / 64;

}  // namespace

void StandardTextBuilder::Header(std::string_view line) {
    for (const std::uint32_t word : isoDateBitsSet_) isoDateBits_[word] = 0;
    isoDateBitsSet_.clear();
    isoDates_.clear();
    otherDates_.clear();
    if (!allInOne_) {
        AppendLine(out_, line);
        return;
    }
    CloseBlock();
    header_.assign(line);
    haveBlock_ = true;
}

bool StandardTextBuilder::FirstOfItsDate(std::string_view line) {
    const std::string_view date = line.substr(0, line.find(','));
    if (date.empty()) return true;  // no date: the date filter drops it later
    bool iso = date.size() == 10 && date[4] == '-' && date[7] == '-';
    std::uint32_t key = 0;
    for (std::size_t k = 0; iso && k < 10; ++k) {
        if (k == 4 || k == 7) continue;
        iso = date[k] >= '0' && date[k] <= '9';
        key = key * 10 + static_cast<std::uint32_t>(date[k] - '0');
    }
    bool first = false;
    const std::uint32_t year = key / 10000, month = key / 100 % 100, day = key % 100;
    if (iso && year >= kFirstMappedYear && year < kFirstMappedYear + kMappedYears) {
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
            if (isoDateBits_.empty()) isoDateBits_.assign(kDateBitWords, 0);
            // 12 x 31 places a year.
            const std::uint32_t bit = ((year - kFirstMappedYear) * 12 + (month - 1)) * 31 + (day - 1);
            std::uint64_t& word = isoDateBits_[bit / 64];
            const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
            first = (word & mask) == 0;
            if (word == 0) isoDateBitsSet_.push_back(bit / 64);
            word |= mask;
        } else {
            first = isoDates_.insert(key).second;
        }
    } else {
        first = iso ? isoDates_.insert(key).second : otherDates_.emplace(date).second;
    }
    if (!first && notes_ != nullptr) ++notes_->duplicatesDropped;
    return first;
}

void StandardTextBuilder::Quote(std::string_view date, std::string_view open, std::string_view high,
                                std::string_view low, std::string_view close, std::string_view volume) {
    scratch.clear();
    LeftOutLine why;
    if (!AppendStandardQuote(scratch, date, open, high, low, close, volume, &why)) {
        LeftOut(date, std::move(why));
        return;
    }
    Data(scratch);
}

bool StandardTextBuilder::NumbersUsable(std::string_view date, std::string_view open, std::string_view high,
                                        std::string_view low, std::string_view close, std::string_view volume) {
    std::string line;
    LeftOutLine why;
    if (AppendStandardQuote(line, date, open, high, low, close, volume, &why)) return true;
    LeftOut(date, std::move(why));
    return false;
}

void StandardTextBuilder::LeftOut(std::string_view date, LeftOutLine why) {
    if (notes_ == nullptr) return;
    std::string standardDate;
    AppendStandardDate(standardDate, date);
    why.date = standardDate.substr(0, 40);
    notes_->AddLeftOut(std::move(why));
}

void StandardTextBuilder::Data(std::string_view line) {
    if (!FirstOfItsDate(line)) return;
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
    // The usual field: digits as "YYYY-MM-DD", nothing around them.
    if (field.size() == 10 && field[4] == '-' && field[7] == '-') {
        bool digits = true;
        for (const std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && field[k] >= '0' && field[k] <= '9';
        if (digits) {
            out.append(field);
            return;
        }
    }
    while (!field.empty() && (field.front() == ' ' || field.front() == '"')) field.remove_prefix(1);
    while (!field.empty() && field.back() == '"') field.remove_suffix(1);
    if (field.size() >= 9 && IsDigits(field)) {
        out += IsoDateOfUnixSeconds(LeadingNumber(field));
        return;
    }
    const std::size_t cut = field.find_first_of(" T");
    out.append(field.substr(0, cut));
}

std::string FinishFundBlock(std::string lines, std::string_view headerLine, bool sourceAscending, bool ascendingDates) {
    TrimBlankLines(lines, true, true);
    if (ascendingDates != sourceAscending) ReverseLineOrder(lines);
    std::string out;
    out.reserve(headerLine.size() + lines.size() + 4);
    AppendLine(out, headerLine);
    if (!lines.empty()) AppendLine(out, lines);
    return out;
}

bool AppendStandardQuote(std::string& out, std::string_view date, std::string_view open, std::string_view high,
                         std::string_view low, std::string_view close, std::string_view volume, LeftOutLine* why) {
    // Each worker thread reuses its own buffers: this runs for every line.
    thread_local std::string written[5];
    std::string_view plain[5];  // into the fields where they stand as written
    const std::string_view fields[5] = {open, high, low, close, volume};
    static constexpr const char* kNames[5] = {"open", "high", "low", "close", "volume"};
    for (int k = 0; k < 5; ++k) {
        const NumberProblem problem = ReadQuoteNumber(fields[k], written[k], plain[k]);
        if (problem == NumberProblem::None) continue;
        if (why != nullptr) {
            why->field = kNames[k];
            why->problem = problem;
            why->value.assign(fields[k].substr(0, 40));
        }
        return false;
    }
    AppendStandardDate(out, date);
    out.push_back(',');
    AppendNormalisedDecimals(out, plain[0]);
    out.push_back(',');
    AppendNormalisedDecimals(out, plain[1]);
    out.push_back(',');
    AppendNormalisedDecimals(out, plain[2]);
    out.push_back(',');
    const std::size_t closeAt = out.size();
    AppendNormalisedDecimals(out, plain[3]);
    const std::size_t closeLength = out.size() - closeAt;
    out.push_back(',');
    out.append(out, closeAt, closeLength);
    out.push_back(',');
    out.append(plain[4]);
    return true;
}

}  // namespace tv
