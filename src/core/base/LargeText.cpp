#include "base/LargeText.h"

#include <sys/mman.h>

#include <cstdint>

namespace tv {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeText = std::size_t{8} << 20;

}  // namespace

void ReserveText(std::string& text, std::size_t size) {
    const bool fresh = text.capacity() < size;
    text.reserve(size);
    if (!fresh || size < kLargeText) return;
    // Only the whole huge pages inside the new block; the advice is a hint,
    // and its failure changes nothing but speed.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tv
