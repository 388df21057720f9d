#pragma once
// The first lines of an output file in the layout being edited, made from
// three fixed sample quotes by the same output-line code a run uses, so the
// user sees columns, date format, delimiter, decimal sign and header as the
// technical-analysis program will.

#include <string>
#include <vector>

#include "model/Settings.h"

namespace tv {

// Up to three lines: the header (when one is added) and the sample quotes in
// the file's date order. Empty when the layout cannot make lines.
std::vector<std::string> PreviewLines(const Settings& settings);

}  // namespace tv
