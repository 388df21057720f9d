#include "convert/Normalise.h"

#include "convert/ServiceConverters.h"
#include "convert/TextSteps.h"

namespace tv {

bool ConvertToStandardFormat(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes) {
    // The converters read lines whatever their line ends and write CR LF, so
    // the raw text needs no copy with normalised line ends first. Text that
    // passes unchanged (a source without converters, no source) still gets them.
    const ServiceConverters* converters = ConvertersOf(request.source);
    if (converters == nullptr) return Unix2DOS(text, errors);
    const ConvertAnswers convert = request.latestQuotes ? converters->latest : converters->historical;
    convert(text, settings, request, errors, notes);
    return true;
}

}  // namespace tv
