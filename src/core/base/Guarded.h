#pragma once
// The program's one way of trapping errors: a procedure runs its body through
// Guarded(); whatever the body throws is described, handed to the error sink
// with the procedure's label, checkpoint and details, and the procedure
// returns its failure value. Callers carry on; nothing is thrown further.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tv {

// An error the program raises itself, numbered above 1000 (for example 1006
// for an invalid date), to leave a procedure through the normal report path.
class AppError : public std::runtime_error {
public:
    AppError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Number and description of an error, as they appear in the error log.
struct ErrorInfo {
    int number = 0;
    std::string description;
};

// What a failing procedure hands to the error handler.
struct ErrorReport {
    ErrorInfo error;
    std::string procedure;  // "Module.Procedure", e.g. "MainBas.CheckDownloadList"
    int checkpoint = 0;     // how far the procedure came (5, 10, 15, ...)
    std::string details;    // working values, may be empty
};

// Receives error reports. The real one writes the error log; tests record.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void HandleError(const ErrorReport& report) noexcept = 0;
};

// A sink that drops every report, for callers that have nowhere to report.
class NullErrorSink final : public ErrorSink {
public:
    void HandleError(const ErrorReport&) noexcept override {}
};

// The trap of one procedure call: its label, its checkpoint, its details.
struct Trap {
    explicit Trap(std::string_view label) : procedure(label) {}
    std::string_view procedure;
    int checkpoint = 0;
    std::string details;
};

// Maps a caught exception to an error number and description in the style
// the error log has always used (9 subscript, 13 type mismatch, ...).
ErrorInfo DescribeException(std::exception_ptr error) noexcept;

// Reports the exception currently being handled for the given trap.
void ReportCurrentException(ErrorSink& sink, const Trap& trap) noexcept;

// Runs body(); on any exception reports it through sink and returns failure.
template <typename Result, typename Body>
Result Guarded(ErrorSink& sink, const Trap& trap, Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportCurrentException(sink, trap);
        return failure;
    }
}

// The same for procedures without a result.
template <typename Body>
void GuardedVoid(ErrorSink& sink, const Trap& trap, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportCurrentException(sink, trap);
    }
}

}  // namespace tv
