#pragma once
// The parameter file "Parameters.txt" (/mkl): the complete help text
// followed by one "/lst,<list name>" line per download list, written in the
// documents folder.

#include <string>
#include <vector>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/Guarded.h"

namespace tv {

inline constexpr const char* kParameterFileName = "Parameters.txt";

// The file text for the given list file names ("X List.csv").
std::string ParameterFileText(const std::string& language, const std::vector<std::string>& listFileNames);

// Writes the file; path is set to where it went. False on an error (which
// goes to errors) or when there is no documents folder.
bool WriteParameterFile(const Settings& settings, const ProgramFolders& folders, ErrorSink& errors, std::string& path);

}  // namespace tv
