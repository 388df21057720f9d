#pragma once
// The error log files in the documents folder.

#include <string>
#include <string_view>

#include "base/Guarded.h"

namespace tv {

inline constexpr std::string_view kErrorLogName = "TallyvaneError.log";
inline constexpr std::string_view kOldErrorLogName = "TallyvaneError-Old.log";
inline constexpr std::string_view kEarlierErrorLogName = "ErrorTallyvane.log";  // an older naming

// Full path of the error log in the given folder (which ends in a separator).
std::string ErrorLogPath(const std::string& logFolder);

// Start-up clean-up: moves "TallyvaneError.log" over "TallyvaneError-Old.log"
// and deletes "ErrorTallyvane.log", so the log holds only errors of this run.
// Failures go to errors as "frmTallyvane.CleanUpErrorLog"; returns false then.
bool CleanUpErrorLog(const std::string& logFolder, ErrorSink& errors);

}  // namespace tv
