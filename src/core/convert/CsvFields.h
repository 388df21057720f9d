#pragma once
// Splitting one line of a service's CSV answer into its fields as RFC 4180
// reads them: a field in double quotes may hold commas, and two double
// quotes inside it stand for one. A quoted field that runs over a line end is
// not joined: its line is read as far as it goes.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class CsvFieldSplitter {
public:
    // The fields of line, without their quotes. The views point into line,
    // or into this splitter for quoted fields; they stay valid until the
    // next Split.
    void Split(std::string_view line, std::vector<std::string_view>& fields);

private:
    std::string unquoted_;
};

}  // namespace tv
