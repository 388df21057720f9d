/*
 * Splits the text of each written file into funds and keeps them per file name. Funds are keyed by
 * code when the layout has a code column and by name otherwise. With one file per stock, a fund's
 * lines gather in scratch buffers that are reused, and are summarised into a FundReport once the
 * file is read. Otherwise the lines stay in the Fund. Without a readable layout nothing is kept.
 */
#include "report/WrittenQuotes.h"

#include <algorithm>

namespace tv {

void WrittenQuotes::Lines::Views(std::vector<std::string_view>& views) const {
    // An empty text gives no views, and a missing LF at the end closes the last line.
    const std::string_view all = text;
    std::size_t begin = 0;
    while (begin < all.size()) {
        const std::size_t end = std::min(all.find('\n', begin), all.size());
        views.push_back(all.substr(begin, end - begin));
        begin = end + 1;
    }
}

WrittenQuotes::WrittenQuotes(const Settings& settings)
    : layout_(ReadQuoteFileLayout(settings).layout), wholeFunds_(settings.bOneFilePerStock) {
    if (layout_) {
        dates_.emplace(*layout_);
        // A negative column means the layout has no code column, so funds are told apart by name.
        byCode_ = layout_->ColumnOf(kCodeIndex) >= 0;
    }
}

void WrittenQuotes::Add(const std::string& file, std::string_view text) {
    if (!layout_) return;
    std::vector<Fund>& funds = files_[file];
    funds.clear();
    // fundOf_ holds places in this file only, so a fund seen in an earlier file starts afresh
    // here.
    fundOf_.clear();
    // A fund's lines stand together in most files: the fund of the line
    // before is tried first.
    std::size_t last = 0;
    ReadOutputLines(text, *layout_, *dates_, [&](std::string_view code, std::string_view name, std::string_view line) {
        const std::string_view key = byCode_ ? code : name;
        const std::string_view lastKey =
            funds.empty() ? std::string_view{} : (byCode_ ? funds[last].code : funds[last].name);
        if (funds.empty() || lastKey != key) {
            auto found = fundOf_.find(key);
            if (found == fundOf_.end()) {
                found = fundOf_.emplace(std::string(key), funds.size()).first;
                Fund& fund = funds.emplace_back();
                fund.code = code;
                fund.name = name;
                if (wholeFunds_) {
                    // scratch_ only grows to the largest number of funds in one file, and each
                    // buffer is cleared when a new fund takes it because it may still hold lines
                    // from the previous file.
                    if (scratch_.size() < funds.size()) scratch_.emplace_back();
                    scratch_[funds.size() - 1].Clear();
                }
            }
            last = found->second;
        }
        ++funds[last].quoteLines;
        // Each fund's quotes are whole in a file of one per stock: they are
        // summarised at once from reused buffers and not kept.
        (wholeFunds_ ? scratch_[last] : funds[last].lines).Add(line);
    });
    if (!wholeFunds_) return;
    std::vector<std::string_view> views;
    for (std::size_t k = 0; k < funds.size(); ++k) {
        views.clear();
        // Reserving quoteLines lets Views fill the vector without regrowing it.
        views.reserve(funds[k].quoteLines);
        scratch_[k].Views(views);
        funds[k].facts = std::make_unique<FundReport>();
        AddQuoteFactsOfViews(*funds[k].facts, views);
    }
}

const std::vector<WrittenQuotes::Fund>* WrittenQuotes::FundsOf(const std::string& file) const {
    const auto found = files_.find(file);
    // A later Add of the same file rewrites the vector this pointer refers to.
    return found == files_.end() ? nullptr : &found->second;
}

}  // namespace tv
