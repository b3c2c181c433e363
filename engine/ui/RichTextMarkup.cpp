/*
 * Splits markup into styled runs in one pass from left to right. The parser keeps stacks of open
 * colours and sizes and counts of open bold and italic tags; each piece of text takes the style
 * these give at that moment and joins the previous run if nothing differs. Stripping tags reuses
 * the same parse and keeps just the text, while escaping produces markup that this parser turns
 * back into the original characters.
 */
#include "engine/ui/RichTextMarkup.h"

#include <cctype>
#include <charconv>

namespace engine::ui {

namespace {

constexpr std::string_view kNoParseOpen = "<noparse>";
constexpr std::string_view kNoParseClose = "</noparse>";

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters for UTF-8 bytes above 127: passing a negative char to tolower is undefined.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.substr(1, v.size() - 2);
    return v;
}

bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    if (v.empty()) return false;
    const char* begin = v.data();
    const char* end = v.data() + v.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // The whole value must be a number, so "12px" is refused. The range test also turns away zero,
    // negatives, infinity and NaN.
    return ec == std::errc() && ptr == end && out > 0.0f && out < 10000.0f;
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.bold == b.bold && a.italic == b.italic && a.size == b.size && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
}

// Made for a single Run, which hands over the collected runs and leaves tags still open in the
// stacks and counters.
class Parser {
public:
    explicit Parser(const TextStyle& base) : _base(base) {}

    std::vector<TextRun> Run(std::string_view s) {
        std::size_t i = 0;
        while (i < s.size()) {
            if (s[i] != '<') {
                const std::size_t next = s.find('<', i);
                Append(s.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
                if (next == std::string_view::npos) break;
                i = next;
                continue;
            }
            const std::string_view rest = s.substr(i);
            // Checked ahead of ordinary tags, so markup inside is copied unread up to the closing
            // tag, or to the end of the text if there is none.
            if (StartsWithIgnoreCase(rest, kNoParseOpen)) {
                const std::size_t from = i + kNoParseOpen.size();
                std::size_t close = from;
                while (close < s.size() && !StartsWithIgnoreCase(s.substr(close), kNoParseClose)) ++close;
                Append(s.substr(from, close - from));
                i = close < s.size() ? close + kNoParseClose.size() : s.size();
                continue;
            }
            const std::size_t gt = s.find('>', i);
            if (gt != std::string_view::npos && Tag(s.substr(i + 1, gt - i - 1))) {
                i = gt + 1;
                continue;
            }
            // Just the '<' becomes text and the scan resumes right behind it, so a real tag
            // further on still works. In "a < b <b>x</b>" the first try reads " b <b", which is no
            // tag; later "<b>" is met on its own.
            Append("<");
            ++i;
        }
        return std::move(_runs);
    }

private:
    // The innermost colour and size replace the base values, while bold and italic add to them: a
    // closing tag cannot switch off a bold base style.
    TextStyle Current() const {
        TextStyle st = _base;
        if (!_colors.empty()) st.color = _colors.back();
        if (!_sizes.empty()) st.size = _sizes.back();
        st.bold = _base.bold || _bold > 0;
        st.italic = _base.italic || _italic > 0;
        return st;
    }

    void Append(std::string_view text) {
        if (text.empty()) return;
        const TextStyle st = Current();
        const bool tagged = !_colors.empty();
        // Merging lets a literal '<' and the text after it end up in one run. colorTagged is
        // compared too, so text tagged with the same colour as its surroundings stays a separate
        // run.
        if (!_runs.empty() && SameStyle(_runs.back().style, st) && _runs.back().colorTagged == tagged)
            _runs.back().text.append(text);
        else
            _runs.push_back(TextRun{std::string(text), st, tagged});
    }

    // Returns true when the tag is consumed, and false, with no state changed, when it is to be
    // shown as text.
    bool Tag(std::string_view tag) {
        if (EqualsIgnoreCase(tag, "b")) return ++_bold, true;
        if (EqualsIgnoreCase(tag, "i")) return ++_italic, true;
        if (EqualsIgnoreCase(tag, "/b")) {
            // Counting keeps nested tags right: in "<b><b>x</b>y</b>" the y is still bold. The
            // guard lets a stray closing tag vanish without driving the count below zero.
            if (_bold > 0) --_bold;
            return true;
        }
        if (EqualsIgnoreCase(tag, "/i")) {
            if (_italic > 0) --_italic;
            return true;
        }
        if (EqualsIgnoreCase(tag, "/color")) {
            if (!_colors.empty()) _colors.pop_back();
            return true;
        }
        if (EqualsIgnoreCase(tag, "/size")) {
            if (!_sizes.empty()) _sizes.pop_back();
            return true;
        }
        if (StartsWithIgnoreCase(tag, "color=")) {
            auto c = Color::FromHtml(Unquote(tag.substr(6)));
            if (!c) return false;
            _colors.push_back(*c);
            return true;
        }
        if (StartsWithIgnoreCase(tag, "size=")) {
            float size = 0.0f;
            if (!ParseSize(tag.substr(5), size)) return false;
            _sizes.push_back(size);
            return true;
        }
        return false;
    }

    TextStyle _base;
    // Colours and sizes are tracked apart from each other and from the counters, so tags of
    // different kinds may overlap without being properly nested.
    std::vector<Color> _colors;
    std::vector<float> _sizes;
    int _bold = 0;
    int _italic = 0;
    std::vector<TextRun> _runs;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view markup, const TextStyle& base) { return Parser(base).Run(markup); }

std::string StripRichText(std::string_view markup) {
    std::string out;
    // The base style has no influence on the text, so a default one will do.
    for (const TextRun& r : ParseRichText(markup, TextStyle{})) out += r.text;
    return out;
}

std::string EscapeRichText(std::string_view text) {
    // Every '<' is wrapped on its own, so nothing in the text can close the wrapper early.
    std::string out;
    // Enough when there is no '<'; each one grows from 1 to 20 characters. "<b>" becomes
    // "<noparse><</noparse>b>", where the bare "b>" is harmless because a tag has to start with
    // '<'.
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '<') {
            out += kNoParseOpen;
            out += '<';
            out += kNoParseClose;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace engine::ui
