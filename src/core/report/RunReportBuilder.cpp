#include "report/RunReportBuilder.h"

#include <map>

#include "app/TextFile.h"
#include "diag/Guarded.h"
#include "report/OutputReader.h"

namespace tv {
namespace {

// The code without its exchange extension ("AAPL.US" -> "AAPL"), as files
// written with "Remove the code extension" hold it.
std::string WithoutExtension(const std::string& code) {
    const auto dot = code.find('.');
    return dot == std::string::npos ? code : code.substr(0, dot);
}

struct Gathered {
    std::vector<std::string> lines;
    std::vector<std::string> files;
};

}  // namespace

RunReportBuilder::RunReportBuilder(const std::vector<std::string>& fundTexts) {
    for (const auto& text : fundTexts) {
        FundReport fund;
        const auto comma = text.find(',');
        fund.name = text.substr(0, comma);
        if (comma != std::string::npos) fund.code = text.substr(comma + 1);
        fund.result = FundResult::Stopped;  // until its answer is handled
        report_.funds.push_back(std::move(fund));
    }
    fetched_.assign(report_.funds.size(), false);
}

void RunReportBuilder::SetOutcome(std::size_t index, FundResult result, std::string reason) {
    if (index >= report_.funds.size()) return;
    report_.funds[index].result = result;
    report_.funds[index].reason = std::move(reason);
    fetched_[index] = result == FundResult::Written;
}

void RunReportBuilder::AddWrittenFiles(const std::vector<std::string>& files, const Settings& settings,
                                       bool converted) {
    // Quotes per code (and per name, for layouts without a code column).
    std::map<std::string, Gathered, std::less<>> byKey;
    std::vector<Gathered> keyless;  // one per file without code or name column
    NullErrorSink quiet;
    for (const auto& file : files) {
        std::string text;
        if (!ReadFileFromDisk(file, text, quiet)) continue;
        const ReadBackResult read = ReadOutputFile(text, settings);
        for (const auto& fund : read.funds) {
            const std::string key = !fund.code.empty() ? fund.code : fund.name;
            Gathered& into = key.empty() ? keyless.emplace_back() : byKey[key];
            into.lines.insert(into.lines.end(), fund.lines.begin(), fund.lines.end());
            if (into.files.empty() || into.files.back() != file) into.files.push_back(file);
        }
    }

    std::size_t nextKeyless = 0;
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!fetched_[i]) continue;
        FundReport& fund = report_.funds[i];
        if (!converted) {
            fund.result = FundResult::Stopped;
            continue;
        }
        const Gathered* found = nullptr;
        for (const std::string& key : {fund.code, WithoutExtension(fund.code), fund.name})
            if (const auto at = byKey.find(key); !key.empty() && at != byKey.end()) {
                found = &at->second;
                break;
            }
        // Files without a code or name column: one file per fund, in list order.
        if (found == nullptr && nextKeyless < keyless.size()) found = &keyless[nextKeyless++];
        if (found == nullptr || found->lines.empty()) {
            fund.result = FundResult::NoData;
            continue;
        }
        AddQuoteFacts(fund, found->lines);
        fund.file = found->files.size() == 1 ? found->files.front() : settings.strOpslagPad;
    }
}

}  // namespace tv
