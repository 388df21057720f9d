// Sample: a window that names a service in a text.
const char* kTitle = "Market Stack account";
