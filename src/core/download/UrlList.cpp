#include "download/UrlList.h"

#include "download/ServiceProfiles.h"
#include "base/UrlEncoding.h"
#include "download/UrlTemplates.h"
#include "model/FundSelector.h"

namespace tv {

std::string FundRequestPath(std::string_view urlTemplate, std::string_view fundLine) {
    const std::string code = EncodeUrlValue(FundCode(fundLine));
    if (code.empty()) return {};
    std::string path(urlTemplate);
    ReplaceAllText(path, kSymbolPlaceholder, code);
    return path;
}

bool FillArrayWithCodes(DownloadRequest& request, ErrorSink& errors) {
    Trap trap{"frmTallyvane.FillArrayWithCodes"};
    return Guarded(errors, trap, false, [&] {
        if (request.listText.empty() || request.fundSelectorItems.empty()) {
            request.aFundLines.assign(1, std::string());
            return true;
        }
        trap.checkpoint = 5;
        request.aFundLines = request.fundSelectorItems;
        return true;
    });
}

bool MakeUrls(const std::string& urlTemplate, std::vector<std::string>& urls, DownloadRequest& request,
              ErrorSink& errors) {
    Trap trap{"frmTallyvane.MaakUrls"};
    return Guarded(errors, trap, false, [&] {
        FillArrayWithCodes(request, errors);
        trap.checkpoint = 5;
        urls.assign(request.aFundLines.size(), std::string());
        for (std::size_t i = 0; i < request.aFundLines.size(); ++i) {
            trap.details = "i=" + std::to_string(i);
            urls[i] = FundRequestPath(urlTemplate, request.aFundLines[i]);
        }
        return true;
    });
}

bool MakeUrlsForSource(DownloadRequest& request, ErrorSink& errors) {
    if (OfferedProfileOf(request.source) == nullptr) return false;
    const std::string templateCopy = request.sUrlTemplate;  // MakeUrls changes the request it reads from
    return MakeUrls(templateCopy, request.aUrls, request, errors);
}

bool GetSourceBase(const DownloadRequest& request, const ServiceBases& bases, long& lastIndex, std::string& base,
                   std::vector<std::string>& urls) {
    if (OfferedProfileOf(request.source) == nullptr) return false;
    base = bases.BaseFor(request.source);
    urls = request.aUrls;
    lastIndex = static_cast<long>(urls.size()) - 1;
    return true;
}

}  // namespace tv
