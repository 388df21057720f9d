// Sample for NoServiceNamesOutsideServices.cmake: converter code that asks
// which service it is, and a lower layer that includes a service folder.
#include "download/services/sample/Sample.h"
bool IsSpecial(DownloadSource source) { return source == DownloadSource::AlphaVantage; }
