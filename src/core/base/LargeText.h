#pragma once
// Room for a large text. A download of a few hundred megabytes is read,
// converted and written in a handful of big strings; touching their memory
// page by page costs more than the conversion itself on some machines, so
// large strings ask the kernel for huge pages.

#include <cstddef>
#include <string>

namespace tv {

// Reserves room for size characters; from a few megabytes on, the memory is
// marked for huge pages (where the system offers them; otherwise nothing
// changes).
void ReserveText(std::string& text, std::size_t size);

}  // namespace tv
