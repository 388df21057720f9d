// Sample: a service folder may name its service.
inline constexpr const char* kName = "EODHD";
