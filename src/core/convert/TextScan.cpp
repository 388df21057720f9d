#include "convert/TextScan.h"

#include "base/TextLines.h"

namespace tv {

bool LineReader::Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

namespace {

// Fills fields from the start, over the places the vector already has: a
// line after line split reuses them instead of growing the vector again.
class FieldFiller {
public:
    explicit FieldFiller(std::vector<std::string_view>& fields) : fields_(fields), had_(fields.size()) {}
    void Put(std::string_view field) {
        if (count_ < had_)
            fields_[count_] = field;
        else
            fields_.push_back(field);
        ++count_;
    }
    void Done() { fields_.resize(count_); }

private:
    std::vector<std::string_view>& fields_;
    std::size_t had_;
    std::size_t count_ = 0;
};

}  // namespace

void SplitFields(std::string_view text, char delimiter, std::vector<std::string_view>& fields) {
    // One character is looked for as a character: a search for a text of
    // one character compares memory at every hit.
    FieldFiller filler(fields);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            filler.Put(text.substr(start));
            filler.Done();
            return;
        }
        filler.Put(text.substr(start, end - start));
        start = end + 1;
    }
}

void SplitFields(std::string_view text, std::string_view delimiter, std::vector<std::string_view>& fields) {
    if (delimiter.size() == 1) {
        SplitFields(text, delimiter[0], fields);
        return;
    }
    fields.clear();
    if (delimiter.empty()) {
        fields.push_back(text);
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + delimiter.size();
    }
}

std::string_view FieldAt(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view{};
}

std::string_view NthField(std::string_view text, std::string_view delimiter, std::size_t index) {
    if (delimiter.empty()) return index == 0 ? text : std::string_view{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) return {};
        start = end + delimiter.size();
    }
    return text.substr(start, text.find(delimiter, start) - start);
}

// ASCII lower case; the texts searched here are service answers and
// fixed titles, where only ASCII letters matter.
static inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
    return FindIgnoringCase(text, what, from);
}

bool ContainsNoCase(std::string_view text, std::string_view what) {
    return FindNoCase(text, what) != std::string_view::npos;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    if (what.empty()) return std::string(text);
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = text.find(what, start);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(start, hit - start));
        out.append(with);
        start = hit + what.size();
    }
    out.append(text.substr(start));
    return out;
}

std::size_t CountChar(std::string_view text, char c) {
    std::size_t n = 0;
    for (char x : text) n += (x == c);
    return n;
}

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

long long LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long value = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 18) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    return value;
}

}  // namespace tv
