#pragma once
// Collects error reports so a test can see what a procedure reported.

#include <vector>

#include "base/Guarded.h"

namespace tv::test {

class RecordingErrorSink final : public ErrorSink {
public:
    void HandleError(const ErrorReport& report) noexcept override { reports.push_back(report); }
    std::vector<ErrorReport> reports;
};

}  // namespace tv::test
