#include "platform/scene/QuickJson.h"

#include <charconv>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Deeper documents go to the general parser, which does not recurse.
constexpr int kMaxDepth = 256;

class Reader {
public:
    explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return at_ == end_;
    }

private:
    void SkipSpace() {
        // Most calls stand on the next token already: every blank is at or below ' '.
        if (at_ != end_ && static_cast<unsigned char>(*at_) > ' ') return;
        for (;;) {
            while (at_ != end_ && (*at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
            if (at_ == end_ || *at_ != ' ') return;
            SkipBlanks();
        }
    }

    // Indentation is most of a written file's bytes: runs of blanks go sixteen at a time.
    void SkipBlanks() {
#if defined(__SSE2__)
        const __m128i blank = _mm_set1_epi8(' ');
        while (end_ - at_ >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_));
            const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, blank))) & 0xFFFFu;
            if (others != 0) {
                at_ += __builtin_ctz(others);
                return;
            }
            at_ += 16;
        }
#endif
        while (at_ != end_ && *at_ == ' ') ++at_;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool Value(Json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
        case '{': return Object(out, depth + 1);
        case '[': return Array(out, depth + 1);
        case '"':
            out = Json::string_t();
            return String(*out.get_ptr<Json::string_t*>());
        case 't': out = true; return Literal("true");
        case 'f': out = false; return Literal("false");
        case 'n': out = nullptr; return Literal("null");
        default: return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        return Sequence('}', depth, [&] {
            std::string key;
            if (at_ == end_ || *at_ != '"' || !String(key)) return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            SkipSpace();
            // Read straight into the member's node. A repeated key keeps its last value, as
            // with the general parser.
            auto [member, fresh] = members.try_emplace(std::move(key));
            if (!fresh) member->second = nullptr;
            return Value(member->second, depth);
        });
    }

    bool Array(Json& out, int depth) {
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        return Sequence(']', depth, [&] {
            items.emplace_back();
            return Value(items.back(), depth);
        });
    }

    // The brackets of an object or array around its comma-separated items, `at_` on the opening
    // bracket; `item` reads one item from where blanks end.
    template <typename Item> bool Sequence(char close, int depth, Item&& item) {
        if (depth > kMaxDepth) return false;
        ++at_;
        SkipSpace();
        if (at_ != end_ && *at_ == close) {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!item()) return false;
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == close) {
                ++at_;
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    bool String(std::string& out) {
        ++at_;
        const char* run = at_;
        for (;;) {
            SkipPlain();
            if (at_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(run, at_);
                ++at_;
                return true;
            }
            // Control characters are errors and other bytes need their UTF-8 checked.
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            out.append(run, at_);
            if (++at_ == end_) return false;
            switch (*at_) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false; // \u escapes and faults
            }
            run = ++at_;
        }
    }

    // Moves over a string's bytes up to the next quote, backslash, control or non-ASCII byte,
    // sixteen at a time.
    void SkipPlain() {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x20);
        while (end_ - at_ >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_));
            // As signed bytes, those from 0x80 up are negative, so one comparison finds them
            // along with the control characters.
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                                                 _mm_cmplt_epi8(chunk, control));
            const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(special));
            if (found != 0) {
                at_ += __builtin_ctz(found);
                return;
            }
            at_ += 16;
        }
#endif
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // The general parser's kinds: a plain integer is unsigned, a negative one signed, anything
    // with a fraction or an exponent a double.
    bool Number(Json& out) {
        const char* begin = at_;
        if (at_ != end_ && *at_ == '-') ++at_;
        if (at_ == end_ || !Digit(*at_)) return false;
        if (*at_ == '0') ++at_;
        else while (at_ != end_ && Digit(*at_)) ++at_;
        bool integral = true;
        if (at_ != end_ && *at_ == '.') {
            integral = false;
            if (++at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integral = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
        }
        if (integral) {
            if (*begin == '-') {
                std::int64_t v = 0;
                const auto r = std::from_chars(begin, at_, v);
                if (r.ec != std::errc() || r.ptr != at_) return false;
                out = v;
            } else {
                std::uint64_t v = 0;
                const auto r = std::from_chars(begin, at_, v);
                if (r.ec != std::errc() || r.ptr != at_) return false;
                out = v;
            }
            return true;
        }
        // Correctly rounded, as the general parser's strtod is.
        double v = 0;
        const auto r = std::from_chars(begin, at_, v);
        if (r.ec != std::errc() || r.ptr != at_) return false;
        out = v;
        return true;
    }

    const char* at_;
    const char* end_;
};

} // namespace

std::optional<Json> QuickParseJson(std::string_view text) {
    Json out;
    if (!Reader(text).Document(out)) return std::nullopt;
    return out;
}

} // namespace engine
