/*
 * Turns whatever a failing procedure threw into a numbered error and hands it, with the trap's
 * label, checkpoint and details, to an error sink without letting anything escape.
 * ReportCurrentException describes std::current_exception(), so it only has something to report
 * when it is called from inside a catch block, as Guarded does.
 */
#include "base/Guarded.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace tv {

ErrorInfo DescribeException(std::exception_ptr error) noexcept {
    try {
        // The outer try catches anything thrown while the description is being built, such as
        // bad_alloc during the string concatenation, so the noexcept promise holds.
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            return {e.number(), e.what()};
        } catch (const std::out_of_range& e) {
            return {9, std::string("Subscript out of range (") + e.what() + ")"};
        } catch (const std::invalid_argument& e) {
            return {13, std::string("Type mismatch (") + e.what() + ")"};
        } catch (const std::bad_alloc&) {
            return {7, "Out of memory"};
        } catch (const std::filesystem::filesystem_error& e) {
            return {75, std::string("Path/File access error (") + e.what() + ")"};
        } catch (const std::system_error& e) {
            return {75, std::string("Path/File access error (") + e.what() + ")"};
        } catch (const std::exception& e) {
            return {5, std::string("Invalid procedure call or argument (") + e.what() + ")"};
        } catch (...) {
            return {5, "Unknown error"};
        }
    } catch (...) {
        return {5, "Unknown error"};
    }
}

void ReportCurrentException(ErrorSink& sink, const Trap& trap) noexcept {
    try {
        ErrorReport report;
        report.error = DescribeException(std::current_exception());
        // The trap holds only a string_view, so the label is copied into the report to outlive the
        // trap.
        report.procedure = std::string(trap.procedure);
        report.checkpoint = trap.checkpoint;
        report.details = trap.details;
        sink.HandleError(report);
    } catch (...) {
        // Reporting must never throw into the failing procedure.
    }
}

}  // namespace tv
