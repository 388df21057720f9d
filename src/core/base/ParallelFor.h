#pragma once
// Runs independent pieces of work on every core: body(i, worker) for each i
// in [0, count), the calling thread taking part; worker (0 to threads - 1)
// tells which thread runs the piece, for state a thread keeps between pieces. The first exception a body
// throws is thrown again once every thread has ended.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {

// The number of threads ParallelFor uses by default.
inline unsigned ParallelThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

template <typename Body>
void ParallelFor(std::size_t count, const Body& body, unsigned threads = ParallelThreads()) {
    const std::size_t helpers = std::min<std::size_t>(std::max(1u, threads), count) - (count > 0 ? 1 : 0);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&](std::size_t worker) {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i, worker);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = count;  // the others stop at their next piece
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 1; t <= helpers; ++t) pool.emplace_back(work, t);
    } catch (...) {
        // No further thread: the ones started and this one do the work.
    }
    work(0);
    for (auto& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tv
