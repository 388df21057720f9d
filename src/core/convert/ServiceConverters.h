#pragma once
// What the conversion needs from a data service: the converters that bring
// its answers into the standard quote text. The converters stand in the
// service folders (download/services/); the service registry there answers
// ConvertersOf(), so this layer never names a service.

#include <string>
#include <string_view>

#include "base/Guarded.h"
#include "convert/ConversionNotes.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"

namespace tv {

// Replaces the raw text (any line ends) with the standard quote text.
using ConvertAnswers = void (*)(std::string& text, const Settings& settings, const DownloadRequest& request,
                                ErrorSink& errors, ConversionNotes* notes);

struct ServiceConverters {
    ConvertAnswers latest;      // latest quotes
    ConvertAnswers historical;  // historical quotes
    // Text that marks a fund's header line in the converted text.
    std::string_view fundHeaderMark;
};

// The converters of a source; nullptr for None and sources whose text passes
// unchanged. Defined by the service registry (download/services/Registry.cpp).
const ServiceConverters* ConvertersOf(DownloadSource source);

}  // namespace tv
