#include "report/WrittenQuotes.h"

namespace tv {

WrittenQuotes::WrittenQuotes(const Settings& settings)
    : layout_(ReadQuoteFileLayout(settings).layout), wholeFunds_(settings.bOneFilePerStock) {
    if (layout_) dates_.emplace(*layout_);
}

void WrittenQuotes::Add(const std::string& file, std::string_view text) {
    if (!layout_) return;
    ReadBackResult read = ReadOutputFile(text, *layout_, *dates_);
    std::vector<Fund>& funds = files_[file];
    funds.clear();
    funds.reserve(read.funds.size());
    for (FundQuotes& quotes : read.funds) {
        Fund& fund = funds.emplace_back();
        fund.code = std::move(quotes.code);
        fund.name = std::move(quotes.name);
        fund.quoteLines = quotes.lines.size();
        if (wholeFunds_) {
            fund.facts = std::make_unique<FundReport>();
            AddQuoteFacts(*fund.facts, quotes.lines);
        } else {
            fund.lines = std::move(quotes.lines);
        }
    }
}

const std::vector<WrittenQuotes::Fund>* WrittenQuotes::FundsOf(const std::string& file) const {
    const auto found = files_.find(file);
    return found == files_.end() ? nullptr : &found->second;
}

}  // namespace tv
