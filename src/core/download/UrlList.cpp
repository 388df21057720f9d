/*
 * Substitutes a fund's percent-encoded code for every SYMBOL in the template; a line with an empty
 * code yields an empty path.
 */
#include "download/UrlList.h"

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

}  // namespace tv
