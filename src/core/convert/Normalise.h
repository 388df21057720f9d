#pragma once
// From the raw download file to the standard quote text: per fund a header
// line (name, code, column titles) followed by quote lines of seven fields:
// date YYYY-MM-DD, open, high, low, close, close again, volume. Every data
// service has its own converter; the rest of the conversion reads only the
// standard quote text.

#include <string>
#include <string_view>

#include "convert/ConversionNotes.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/Guarded.h"

namespace tv {

// Converts the whole raw text with the converter of the selected source;
// the result has CR LF line ends only. False only when the line ends of a
// text that passes unchanged could not be normalised; a converter that fails
// is reported and leaves the text as it was.
// Lines whose prices or volume are no usable number are left out, and a
// fund keeps one line per date; notes (when given) says what was dropped.
bool ConvertToStandardFormat(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes = nullptr);

// The converters; each replaces the text (any line ends: CR LF, LF or CR).
// CSV answers are read with their quoting (RFC 4180).
void ConvertTiingo(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                   ConversionNotes* notes = nullptr);
void ConvertAV(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
               ConversionNotes* notes = nullptr);
void ConvertMktData(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                    ConversionNotes* notes = nullptr);
void ConvertMktStackFromJson(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes = nullptr);
void ConvertMktStackToday(std::string& text, const Settings& settings, const DownloadRequest& request,
                          ErrorSink& errors, ConversionNotes* notes = nullptr);
void ConvertEODHDLive(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                      ConversionNotes* notes = nullptr);
// EODHD historical CSV is already in the standard column order: its lines
// keep their text; service notices (JSON) are taken out, and lines whose
// prices or volume are no usable number too.
void ConvertEODHDHist(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                      ConversionNotes* notes = nullptr);
// MarketWatch text passes unchanged.
void ConvertMktWatch(std::string& text);

// Date filter of Alpha Vantage lines: header lines are kept, a line dated
// after the end date is dropped, one before the start date is dropped for
// historical quotes. A line whose date cannot be read is reported and dropped.
bool KeepLine(std::string_view line, const DownloadRequest& request, ErrorSink& errors);

// The grouping step for all output in one file: the fund's lines (CR LF
// separated) put in the order of ascendingDates, after the header line;
// the result ends with CR LF.
std::string FinishFundBlock(std::string lines, std::string_view headerLine, bool sourceAscending, bool ascendingDates);

}  // namespace tv
