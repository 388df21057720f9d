#include "download/UrlList.h"

#include "download/SourceTable.h"
#include "base/UrlEncoding.h"
#include "download/UrlTemplates.h"
#include "model/FundSelector.h"

namespace tv {
namespace {

// The template and URL list of an offered source; nothing for the others.
template <typename Request, typename Template, typename List>
bool UrlsOf(Request& request, DownloadSource source, Template*& urlTemplate, List*& urls) {
    switch (source) {
        case DownloadSource::AlphaVantage: urlTemplate = &request.sUrlAV; urls = &request.aUrlsAV; return true;
        case DownloadSource::Tiingo: urlTemplate = &request.sUrlTiingo; urls = &request.aUrlsTiingo; return true;
        case DownloadSource::MarketData: urlTemplate = &request.sUrlMktData; urls = &request.aUrlsMktData; return true;
        case DownloadSource::MarketStack:
            urlTemplate = &request.sUrlMktStack;
            urls = &request.aUrlsMktStack;
            return true;
        case DownloadSource::EodHd: urlTemplate = &request.sUrlEodHd; urls = &request.aUrlsEodHd; return true;
        case DownloadSource::MarketWatch:
        case DownloadSource::None: break;
    }
    return false;
}

}  // namespace

bool FillArrayWithCodes(DownloadRequest& request, ErrorSink& errors) {
    Trap trap{"frmTallyvane.FillArrayWithCodes"};
    return Guarded(errors, trap, false, [&] {
        if (request.strAlleCodes.empty() || request.fundSelectorItems.empty()) {
            request.aFundLines.assign(1, std::string());
            return true;
        }
        trap.checkpoint = 5;
        request.aFundLines = request.fundSelectorItems;
        return true;
    });
}

bool MaakUrls(const std::string& urlTemplate, std::vector<std::string>& urls, DownloadRequest& request,
              ErrorSink& errors) {
    Trap trap{"frmTallyvane.MaakUrls"};
    return Guarded(errors, trap, false, [&] {
        FillArrayWithCodes(request, errors);
        trap.checkpoint = 5;
        urls.assign(request.aFundLines.size(), std::string());
        for (std::size_t i = 0; i < request.aFundLines.size(); ++i) {
            trap.details = "i=" + std::to_string(i);
            const std::string& line = request.aFundLines[i];
            if (line.empty()) continue;
            const std::string code = EncodeUrlValue(FundCode(line));
            if (code.empty()) continue;
            urls[i] = urlTemplate;
            ReplaceAllText(urls[i], kSymbolPlaceholder, code);
        }
        return true;
    });
}

bool MakeUrlsForSource(DownloadRequest& request, ErrorSink& errors) {
    const std::string* urlTemplate = nullptr;
    std::vector<std::string>* urls = nullptr;
    if (!UrlsOf(request, SelectedSource(request), urlTemplate, urls)) return false;
    const std::string templateCopy = *urlTemplate;  // MaakUrls changes the request it reads from
    return MaakUrls(templateCopy, *urls, request, errors);
}

bool GetSourceBase(const DownloadRequest& request, const ServiceBases& bases, long& lastIndex, std::string& base,
                   std::vector<std::string>& urls) {
    const DownloadSource source = SelectedSource(request);
    const std::string* urlTemplate = nullptr;
    const std::vector<std::string>* list = nullptr;
    if (!UrlsOf(request, source, urlTemplate, list)) return false;
    base = bases.BaseFor(source);
    urls = *list;
    lastIndex = static_cast<long>(urls.size()) - 1;
    return true;
}

}  // namespace tv
