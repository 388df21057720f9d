#include "convert/TextSteps.h"
#include "base/LargeText.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "convert/TextScan.h"

namespace tv {

bool Unix2DOS(std::string& text, ErrorSink& errors) {
    Trap trap{"ConvertBas.Unix2DOS"};
    return Guarded(errors, trap, false, [&] {
        trap.checkpoint = 5;
        std::string out;
        ReserveText(out, text.size() + text.size() / 16);
        const std::string_view in = text;
        const std::size_t n = in.size();
        std::size_t i = 0;
        std::size_t nextCr = in.find('\r');
        std::size_t nextLf = in.find('\n');
        // Whole lines are copied at once; a run of line-end characters
        // becomes one CR LF, except at the start and the end of the text.
        while (i < n) {
            if (nextCr < i) nextCr = in.find('\r', i);
            if (nextLf < i) nextLf = in.find('\n', i);
            const std::size_t end = std::min({nextCr, nextLf, n});
            if (end > i) {
                if (!out.empty()) out.append("\r\n");
                out.append(in.substr(i, end - i));
            }
            i = end;
            while (i < n && (in[i] == '\r' || in[i] == '\n')) ++i;
        }
        text = std::move(out);
        return true;
    });
}

namespace {

// Where the text first holds CR LF CR LF. Looks only at the line feeds
// (found in bulk), instead of comparing four bytes at every CR.
std::size_t FindEmptyLine(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin + 1; at < end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr) break;
        const char* lf = static_cast<const char*>(found);
        if (lf[-1] == '\r' && end - lf >= 3 && lf[1] == '\r' && lf[2] == '\n')
            return static_cast<std::size_t>(lf - 1 - begin);
        at = lf + 1;
    }
    return std::string_view::npos;
}

}  // namespace

void TrimBlankLines(std::string& text, bool trimEnd, bool trimStart) {
    // A CR LF directly after a kept CR LF is dropped. That can only happen
    // where the text holds CR LF CR LF; from the first such place on the
    // text is closed up in place, before it nothing moves.
    const std::size_t first = FindEmptyLine(text);
    if (first != std::string::npos) {
        const std::size_t n = text.size();
        std::size_t w = first + 2;  // text[0, w) is the result so far; it ends with a kept CR LF
        std::size_t r = first + 2;
        while (r < n) {
            if (text[r] == '\r' && r + 1 < n && text[r + 1] == '\n') {
                const bool afterBreak = w >= 2 && text[w - 2] == '\r' && text[w - 1] == '\n';
                if (!afterBreak) {
                    text[w++] = '\r';
                    text[w++] = '\n';
                }
                r += 2;
                continue;
            }
            text[w++] = text[r++];
        }
        text.resize(w);
    }
    if (trimEnd) {
        std::size_t end = text.size();
        while (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n') end -= 2;
        text.resize(end);
    }
    if (trimStart) {
        std::size_t begin = 0;
        while (text.size() - begin >= 2 && text[begin] == '\r' && text[begin + 1] == '\n') begin += 2;
        if (begin != 0) text.erase(0, begin);
    }
}

void AppendNormalisedDecimals(std::string& out, std::string_view number) {
    const std::size_t dot = number.find('.');
    if (dot == std::string_view::npos) {
        out.append(number);
        return;
    }
    std::string_view decimals = number.substr(dot + 1);
    while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
    out.append(number.substr(0, dot + 1));
    if (decimals.empty())
        out.append("00");
    else {
        out.append(decimals);
        if (decimals.size() == 1) out.push_back('0');
    }
}

std::string NormaliseDecimals(std::string_view number) {
    std::string out;
    AppendNormalisedDecimals(out, number);
    return out;
}

bool ReverseLineOrder(std::string& text) {
    if (text.find("\r\n") == std::string::npos) return true;
    std::vector<std::string_view> lines;
    SplitFields(text, std::string_view("\r\n"), lines);
    std::string out;
    out.reserve(text.size() + 2);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->empty()) continue;
        if (!out.empty()) out.append("\r\n");
        out.append(*it);
    }
    text = std::move(out);
    return true;
}

}  // namespace tv
