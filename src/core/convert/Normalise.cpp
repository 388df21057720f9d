#include "convert/Normalise.h"

#include "convert/TextSteps.h"

namespace tv {

bool ConvertToStandardFormat(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes) {
    // The converters read lines whatever their line ends and write CR LF, so
    // the raw text needs no copy with normalised line ends first. Text that
    // passes unchanged (MarketWatch, no source) still gets them.
    switch (request.source) {
        case DownloadSource::AlphaVantage:
            ConvertAV(text, settings, request, errors, notes);
            break;
        case DownloadSource::Tiingo:
            ConvertTiingo(text, settings, request, errors, notes);
            break;
        case DownloadSource::MarketData:
            ConvertMktData(text, settings, request, errors, notes);
            break;
        case DownloadSource::MarketStack:
            if (request.bVandaag)
                ConvertMktStackToday(text, settings, request, errors, notes);
            else
                ConvertMktStackFromJson(text, settings, request, errors, notes);
            break;
        case DownloadSource::EodHd:
            if (request.bVandaag)
                ConvertEODHDLive(text, settings, request, errors, notes);
            else
                ConvertEODHDHist(text, settings, request, errors, notes);
            break;
        case DownloadSource::MarketWatch:
        case DownloadSource::None:
            if (!Unix2DOS(text, errors)) return false;
            if (request.source == DownloadSource::MarketWatch) ConvertMktWatch(text);
            break;
    }
    return true;
}

}  // namespace tv
