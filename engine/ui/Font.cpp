/*
 * Turns styled text runs into placed segments, then into one RGBA image holding the glyphs of each
 * segment. LayoutText resolves a face for each character, cuts the runs into words, spaces and
 * breaks, wraps them into lines and merges neighbours into segments aligned on a common baseline.
 * RasterizeText takes that layout, reopens the faces by path, size and style, and packs the
 * rendered strips into rows. Both share one process-wide face cache, which also remembers failures
 * and what was already reported. When no font opens, layout goes on with estimated sizes and
 * rasterising leaves those segments without pixels.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Fonts.h"

namespace engine::ui {

namespace {

// Returned by mutable reference so that SetFontDirectory can write to it. The function-local
// static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
std::string& FontDirectoryStorage() {
    static std::string dir = "/usr/share/fonts/truetype/dejavu";
    return dir;
}

// Built again on each call, so it follows a change of the font directory.
std::string DefaultPath() { return FontDirectoryStorage() + "/DejaVuSans.ttf"; }

// Both counters count distinct fonts and characters, not occurrences: the report sets in the cache
// let each one through once.
int g_missingFontReports = 0;
int g_missingGlyphReports = 0;

// Open faces by (path, pixel size, synthetic style). TTF state is process-wide.
class FaceCache {
public:
    ~FaceCache() {
        // Faces must be closed before TTF_Quit. Null entries stand for files that failed to open.
        for (auto& [key, face] : _faces)
            if (face) TTF_CloseFont(face);
        if (_ready) TTF_Quit();
    }

    // Starts SDL_ttf on first need. A failure is latched in _failed, so later calls return false
    // without another attempt or a second warning.
    bool Ready() {
        if (!_ready && !_failed) {
            if (TTF_Init() == 0) {
                _ready = true;
            } else {
                _failed = true;
                Log::Warning(std::string("Text: SDL_ttf could not start (") + TTF_GetError() +
                             "); text is estimated and not drawn");
            }
        }
        return _ready;
    }

    // The cache keeps ownership: callers must not close the face. Entries are never erased, so a
    // returned pointer stays valid until the cache is destroyed at exit.
    TTF_Font* Open(const std::string& path, int size, int style) {
        if (!Ready() || size <= 0) return nullptr;
        const auto key = std::make_tuple(path, size, style);
        auto it = _faces.find(key);
        if (it != _faces.end()) return it->second;
        TTF_Font* face = TTF_OpenFont(path.c_str(), size);
        // The style is part of the key because it is set on the face itself; sharing one face
        // between styles would change text already measured with it.
        if (face && style != TTF_STYLE_NORMAL) TTF_SetFontStyle(face, style);
        // A null result is stored too, so a file that cannot be opened is tried once per size and
        // style, not on every layout.
        _faces.emplace(key, face);
        return face;
    }

    // Tells whether a file is usable by opening it once at 16 pixels. The answer is kept for good,
    // so a file that appears after a failed attempt is not noticed.
    bool Opens(const std::string& path) {
        auto it = _opens.find(path);
        if (it != _opens.end()) return it->second;
        const bool ok = Open(path, 16, TTF_STYLE_NORMAL) != nullptr;
        _opens.emplace(path, ok);
        return ok;
    }

    // Logged once per font.
    void ReportMissingFont(const std::string& path) {
        // insert().second is false when the path is already in the set, which ends repeated
        // reports here.
        if (!_reportedFonts.insert(path).second) return;
        ++g_missingFontReports;
        if (path == DefaultPath())
            Log::Warning("Text: the default font " + path + " could not be opened; text is estimated and not drawn");
        else
            Log::Warning("Text: font " + path + " could not be opened; using " + DefaultPath());
    }

    // Logged once per character.
    void ReportMissingGlyph(std::uint32_t cp) {
        if (!_reportedGlyphs.insert(cp).second) return;
        ++g_missingGlyphReports;
        char buf[32];
        // At least four hex digits: 0xE9 gives U+00E9, while 0x1F600 gives U+1F600.
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        Log::Warning(std::string("Text: no font has a glyph for ") + buf + "; it is drawn as a box");
    }

private:
    bool _ready = false;
    bool _failed = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> _faces;
    std::map<std::string, bool> _opens;
    std::set<std::string> _reportedFonts;
    std::set<std::uint32_t> _reportedGlyphs;
};

// The one cache for measuring and drawing, so both get the same face for the same path, size and
// style.
FaceCache& Faces() {
    static FaceCache cache;
    return cache;
}

// Rounds to whole pixels and never goes below 1, since Open refuses sizes of 0 or less: 13.5 gives
// 14, 0.3 gives 1.
int PixelSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

int StyleBits(bool bold, bool italic) { return (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0); }

// A styled file next to the regular one ("DejaVuSans-Bold.ttf"), or empty.
std::string StyledVariant(const std::string& path, bool bold, bool italic) {
    if (!bold && !italic) return {};
    std::filesystem::path p(path);
    const std::string stem = (p.parent_path() / p.stem()).string();
    const std::string ext = p.extension().string();
    std::vector<std::string> suffixes;
    if (bold && italic)
        suffixes = {"-BoldOblique", "-BoldItalic"};
    else if (bold)
        suffixes = {"-Bold"};
    else
        suffixes = {"-Oblique", "-Italic"};
    // The first candidate that exists and opens wins. The existence check comes first so that an
    // absent variant costs no open attempt, and the error_code overload keeps file system errors
    // from throwing. Bold italic does not settle for a file that is only bold; the caller then
    // synthesises both styles.
    for (const auto& s : suffixes) {
        std::string candidate = stem + s + ext;
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec) && Faces().Opens(candidate)) return candidate;
    }
    return {};
}

// A font choice at one pixel size. The synth flags say which styles SDL_ttf must imitate because
// the file itself lacks them.
struct Face {
    std::string path;
    bool synthBold = false;
    bool synthItalic = false;
    int size = 0;
    TTF_Font* font = nullptr;  // null: no font at all, metrics are estimated
    // The pointer is left out: the cache yields one pointer per path, size and style, so equal
    // fields mean the same face.
    bool operator==(const Face& o) const {
        return path == o.path && synthBold == o.synthBold && synthItalic == o.synthItalic && size == o.size;
    }
};

// Tries the requested file, then the default one, and finally returns a Face with a null font,
// which makes the measuring functions estimate. An empty request means the default font.
Face ResolveFace(const std::string& requested, int size, bool bold, bool italic) {
    std::string base = requested.empty() ? DefaultPath() : requested;
    if (!Faces().Opens(base)) {
        Faces().ReportMissingFont(base);
        base = DefaultPath();
        if (!Faces().Opens(base)) {
            Faces().ReportMissingFont(base);
            return Face{base, bold, italic, size, nullptr};
        }
    }
    // A real bold or italic file is opened as normal with both flags off; otherwise the style
    // would be applied twice.
    if (std::string styled = StyledVariant(base, bold, italic); !styled.empty())
        return Face{styled, false, false, size, Faces().Open(styled, size, TTF_STYLE_NORMAL)};
    return Face{base, bold, italic, size, Faces().Open(base, size, StyleBits(bold, italic))};
}

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    // NextCodePoint moves i past the character it reads, which is what ends this loop.
    for (std::size_t i = 0; i < s.size();) NextCodePoint(s, i), ++n;
    return n;
}

struct FaceMetrics {
    float height;
    float ascent;
};

FaceMetrics MetricsOf(const Face& f) {
    // Estimate for a missing font: size 20 gives a height of 24 and an ascent of 19.
    if (!f.font) return FaceMetrics{std::round(f.size * 1.2f), std::round(f.size * 0.95f)};
    return FaceMetrics{static_cast<float>(TTF_FontHeight(f.font)), static_cast<float>(TTF_FontAscent(f.font))};
}

// Measures the string as a whole, so kerning between its characters counts. Without a font, or if
// SDL_ttf reports an error, each code point counts as half the size: four characters at size 20
// are 40 wide.
float WidthOf(const Face& f, const std::string& text) {
    if (text.empty()) return 0.0f;
    if (!f.font) return static_cast<float>(CodePoints(text)) * f.size * 0.5f;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f.font, text.c_str(), &w, &h) != 0) return static_cast<float>(CodePoints(text)) * f.size * 0.5f;
    return static_cast<float>(w);
}

// A face without a font provides nothing, so callers can test a failed fallback without a separate
// null check.
bool Provides(const Face& f, std::uint32_t cp) { return f.font && TTF_GlyphIsProvided32(f.font, cp) != 0; }

// The face for characters the DejaVu fonts lack; without one they stay boxes (warned once).
Face ResolveFallbackFace(int size, bool bold, bool italic) {
    const std::string& path = Fonts::Instance().fallbackPath();
    if (!Faces().Opens(path)) {
        Fonts::Instance().ReportMissingFallback();
        return Face{path, bold, italic, size, nullptr};
    }
    // Style is always synthesised here; no styled file is looked for beside the fallback.
    return Face{path, bold, italic, size, Faces().Open(path, size, StyleBits(bold, italic))};
}

// A piece of one run in one face: a word part, a space stretch or a line break.
struct Piece {
    enum Kind { Word, Space, Break } kind = Word;
    std::string text;
    Color color;
    Face face;
    float width = 0.0f;
    bool tagged = false;
};

bool IsSpace(std::uint32_t cp) { return cp == ' ' || cp == '\t'; }

// Cuts runs into pieces with one kind, face, colour and tag each. "ab  cd\n" in one style becomes
// the word "ab", a space piece of two, the word "cd" and a break. A word whose colour or face
// changes midway spans several adjacent word pieces, which LayoutText keeps together when
// wrapping.
std::vector<Piece> Tokenize(const std::vector<TextRun>& runs, const std::string& fontPath) {
    std::vector<Piece> pieces;
    for (const TextRun& run : runs) {
        const int size = PixelSize(run.style.size);
        const Face primary = ResolveFace(fontPath, size, run.style.bold, run.style.italic);
        // Both are resolved at most once per run, and only when a character needs them.
        Face fallback, cjk;
        bool haveFallback = false, haveCjk = false;
        const std::string_view s = run.text;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t begin = i;
            const std::uint32_t cp = NextCodePoint(s, i);
            // Dropped, so "\r\n" gives a single break.
            if (cp == '\r') continue;
            Piece::Kind kind = cp == '\n' ? Piece::Break : (IsSpace(cp) ? Piece::Space : Piece::Word);
            Face face = primary;
            // The search goes primary, default font, then fallback path. With no primary font at
            // all it is skipped, as everything is estimated anyway and each character would be
            // reported as missing. If none has the glyph, the primary face stays.
            if (kind == Piece::Word && primary.font && !Provides(primary, cp)) {
                if (!haveFallback) {
                    fallback = ResolveFace(DefaultPath(), size, run.style.bold, run.style.italic);
                    haveFallback = true;
                }
                if (Provides(fallback, cp)) {
                    face = fallback;
                } else {
                    if (!haveCjk) {
                        cjk = ResolveFallbackFace(size, run.style.bold, run.style.italic);
                        haveCjk = true;
                    }
                    if (Provides(cjk, cp))
                        face = cjk;
                    else
                        Faces().ReportMissingGlyph(cp);
                }
            }
            std::string_view bytes = s.substr(begin, i - begin);
            if (kind == Piece::Break) {
                // Breaks never merge, so two newlines leave a blank line between them. The face is
                // carried along to give such a line its height.
                pieces.push_back(Piece{Piece::Break, {}, run.style.color, primary, 0.0f, run.colorTagged});
                continue;
            }
            if (kind == Piece::Space) bytes = " ";  // tabs show as one space
            if (!pieces.empty()) {
                Piece& last = pieces.back();
                // The previous piece may come from an earlier run: runs that agree in face, colour
                // and tag join up here.
                if (last.kind == kind && last.face == face && last.color == run.style.color &&
                    last.tagged == run.colorTagged) {
                    last.text.append(bytes);
                    continue;
                }
            }
            pieces.push_back(Piece{kind, std::string(bytes), run.style.color, face, 0.0f, run.colorTagged});
        }
    }
    // Measured only after merging, because the width of joined text can differ from the sum of its
    // parts.
    for (Piece& p : pieces) p.width = WidthOf(p.face, p.text);
    return pieces;
}

struct LineBuild {
    std::vector<Piece> pieces;
    Face emptyFace;  // for the height of a line with nothing on it
};

// Keeps spaces at the end of a line out of its width. A line of nothing but spaces ends up empty
// and takes its height from emptyFace.
void TrimTrailingSpaces(LineBuild& line) {
    while (!line.pieces.empty() && line.pieces.back().kind == Piece::Space) line.pieces.pop_back();
}

// Splits a word piece so that its first part fits in `room` (at least one character).
std::pair<Piece, Piece> SplitToFit(const Piece& p, float room) {
    std::size_t i = 0, cut = 0;
    while (i < p.text.size()) {
        std::size_t next = i;
        NextCodePoint(p.text, next);
        const float w = WidthOf(p.face, p.text.substr(0, next));
        if (w > room && cut > 0) break;
        cut = next;
        i = next;
        if (w > room) break;
    }
    Piece head = p, tail = p;
    head.text = p.text.substr(0, cut);
    tail.text = p.text.substr(cut);
    head.width = WidthOf(p.face, head.text);
    tail.width = WidthOf(p.face, tail.text);
    return {head, tail};
}

}  // namespace

// ---------------------------------------------------------------- Font

std::shared_ptr<Font> Font::Load(std::string_view nameOrPath) {
    std::string s(nameOrPath);
    if (s.find('/') != std::string::npos) {
        return std::make_shared<Font>(std::filesystem::path(s).stem().string(), s);
    }
    std::string file;
    for (char c : s)
        if (c != ' ') file += c;
    const auto lower = [](std::string v) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which plain char can hold for non-ASCII bytes.
        std::transform(v.begin(), v.end(), v.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return v;
    };
    const std::string l = lower(file);
    // The length test comes first so that size() - 4 cannot wrap around on short names.
    if (l.size() < 4 || (l.substr(l.size() - 4) != ".ttf" && l.substr(l.size() - 4) != ".otf")) file += ".ttf";
    return std::make_shared<Font>(s, FontDirectoryStorage() + "/" + file);
}

// The path is fixed at the first call; a font directory set later does not change this object.
const std::shared_ptr<Font>& Font::Default() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("DejaVuSans", DefaultPath());
    return font;
}

void Font::SetFontDirectory(std::string directory) { FontDirectoryStorage() = std::move(directory); }
const std::string& Font::fontDirectory() { return FontDirectoryStorage(); }

bool Font::available() const { return Faces().Opens(_path); }

int MissingFontReports() { return g_missingFontReports; }
int MissingGlyphReports() { return g_missingGlyphReports; }

// ---------------------------------------------------------------- layout

TextLayout LayoutText(const std::vector<TextRun>& runs, const TextLayoutSettings& settings) {
    TextLayout layout;
    if (runs.empty()) return layout;
    const std::string fontPath = settings.font ? settings.font->path() : DefaultPath();
    std::vector<Piece> pieces = Tokenize(runs, fontPath);
    const Face baseFace =
        ResolveFace(fontPath, PixelSize(runs.front().style.size), runs.front().style.bold, runs.front().style.italic);

    std::vector<LineBuild> lines(1);
    lines.back().emptyFace = baseFace;
    float lineWidth = 0.0f;
    bool wrappedLine = false;
    const float limit = settings.wrapWidth;
    auto newLine = [&](bool wrapped) {
        TrimTrailingSpaces(lines.back());
        lines.emplace_back();
        // The new line inherits the face of the one just closed, so text ending in a newline still
        // has a last line of sensible height. It is read by index because emplace_back may have
        // moved the elements.
        lines.back().emptyFace = lines[lines.size() - 2].emptyFace;
        lineWidth = 0.0f;
        wrappedLine = wrapped;
    };
    // Lines with only spaces count as empty. After a wrap the fresh line has no word, so the wrap
    // test below cannot succeed twice for the same word and loop forever.
    auto hasContent = [&] {
        for (const Piece& p : lines.back().pieces)
            if (p.kind == Piece::Word) return true;
        return false;
    };

    for (std::size_t i = 0; i < pieces.size();) {
        Piece& p = pieces[i];
        if (p.kind == Piece::Break) {
            // Sets the height of this line in case it is blank, and through newLine that of the
            // next.
            lines.back().emptyFace = p.face;
            newLine(false);
            ++i;
            continue;
        }
        if (p.kind == Piece::Space) {
            // Spaces that would open a wrapped line are dropped; after an explicit break they stay
            // as indentation.
            if (!(wrappedLine && lines.back().pieces.empty())) {
                lines.back().pieces.push_back(p);
                lineWidth += p.width;
            }
            ++i;
            continue;
        }
        // A word: the pieces up to the next space or break.
        std::size_t end = i;
        float wordWidth = 0.0f;
        while (end < pieces.size() && pieces[end].kind == Piece::Word) wordWidth += pieces[end++].width;
        // Wraps the word as a unit: at 80 of 100 pixels, a word of 30 would reach 110 and moves
        // down whole. The index i is unchanged, so the word is looked at again.
        if (settings.wrap && lineWidth + wordWidth > limit && hasContent()) {
            newLine(true);
            continue;  // place the same word on the fresh line
        }
        if (settings.wrap && wordWidth > limit && lineWidth <= 0.0f) {
            // Longer than a whole line: break it between characters.
            for (std::size_t k = i; k < end; ++k) {
                // Works on a copy that shrinks as heads are cut off. With a limit of 25 and 10
                // pixels per character, "abcde" leaves "ab" and "cd" on lines of their own, and
                // "e" stays on the last line, where the next piece continues.
                Piece rest = pieces[k];
                while (!rest.text.empty()) {
                    if (lineWidth + rest.width <= limit) {
                        lines.back().pieces.push_back(rest);
                        lineWidth += rest.width;
                        break;
                    }
                    auto [head, tail] = SplitToFit(rest, limit - lineWidth);
                    if (head.text.empty()) {
                        newLine(true);
                        continue;
                    }
                    lines.back().pieces.push_back(head);
                    lineWidth += head.width;
                    rest = tail;
                    if (!rest.text.empty()) newLine(true);
                }
            }
            i = end;
            continue;
        }
        for (std::size_t k = i; k < end; ++k) {
            lines.back().pieces.push_back(pieces[k]);
            lineWidth += pieces[k].width;
        }
        i = end;
    }
    // newLine trims each line it closes; the last one is never closed, so it is trimmed here.
    TrimTrailingSpaces(lines.back());

    // Segments: neighbouring pieces in one face and colour merge, so kerning inside holds.
    float top = 0.0f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const LineBuild& lb = lines[li];
        TextLine line;
        line.top = top;
        // Lines refer to their segments by index range; a blank line has a count of zero.
        line.firstSegment = layout.segments.size();
        FaceMetrics lineMetrics{0.0f, 0.0f};
        std::vector<TextSegment> segs;
        // Runs parallel to segs, because a segment keeps only the path, size and style while
        // measuring needs the open font.
        std::vector<Face> segFaces;
        for (const Piece& p : lb.pieces) {
            if (!segs.empty() && segFaces.back() == p.face && segs.back().color == p.color &&
                segs.back().colorTagged == p.tagged) {
                segs.back().text += p.text;
                continue;
            }
            TextSegment s;
            s.text = p.text;
            s.color = p.color;
            s.colorTagged = p.tagged;
            s.facePath = p.face.path;
            s.pixelSize = p.face.size;
            s.syntheticBold = p.face.synthBold;
            s.syntheticItalic = p.face.synthItalic;
            segs.push_back(std::move(s));
            segFaces.push_back(p.face);
        }
        std::vector<FaceMetrics> segMetrics;
        float x = 0.0f;
        for (std::size_t k = 0; k < segs.size(); ++k) {
            segMetrics.push_back(MetricsOf(segFaces[k]));
            segs[k].x = x;
            // Measured again on the merged text; adding up the piece widths would miss kerning
            // across the joins.
            segs[k].width = WidthOf(segFaces[k], segs[k].text);
            segs[k].height = segMetrics[k].height;
            x += segs[k].width;
            lineMetrics.height = Mathf::Max(lineMetrics.height, segMetrics[k].height);
            lineMetrics.ascent = Mathf::Max(lineMetrics.ascent, segMetrics[k].ascent);
        }
        if (segs.empty()) lineMetrics = MetricsOf(lb.emptyFace);
        // A second pass, since the line's ascent is known only after all segments are measured. It
        // puts them on one baseline: with a line ascent of 28, a segment with ascent 19 starts 9
        // pixels lower.
        for (std::size_t k = 0; k < segs.size(); ++k) segs[k].y = top + (lineMetrics.ascent - segMetrics[k].ascent);
        line.width = x;
        line.height = lineMetrics.height;
        line.segmentCount = segs.size();
        for (auto& s : segs) layout.segments.push_back(std::move(s));
        layout.lines.push_back(line);
        layout.width = Mathf::Max(layout.width, line.width);
        // Line spacing separates lines but adds nothing below the last: three lines of height 20
        // at spacing 1.5 start at 0, 30 and 60, and the height is 80.
        layout.height = line.top + line.height;
        top += line.height * settings.lineSpacing;
    }
    return layout;
}

// ---------------------------------------------------------------- rasteriser

RasterizedText RasterizeText(const TextLayout& layout, float scale) {
    RasterizedText out;
    out.segmentRects.resize(layout.segments.size());
    if (layout.segments.empty() || !Faces().Ready()) return out;

    struct Rendered {
        SDL_Surface* surface = nullptr;
    };
    std::vector<Rendered> rendered(layout.segments.size());
    constexpr int kMaxWidth = 2048;
    int shelfX = 0, shelfY = 0, shelfH = 0, width = 0;
    for (std::size_t i = 0; i < layout.segments.size(); ++i) {
        const TextSegment& s = layout.segments[i];
        bool blank = true;
        // Empty text also counts as blank, so there is no attempt to render it.
        for (char c : s.text) blank = blank && c == ' ';
        if (blank) continue;
        TTF_Font* face =
            Faces().Open(s.facePath, PixelSize(s.pixelSize * scale), StyleBits(s.syntheticBold, s.syntheticItalic));
        if (!face) continue;
        // Glyphs are drawn in white; the segment's colour is not part of the image.
        SDL_Surface* surf = TTF_RenderUTF8_Blended(face, s.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) continue;
        // Fixes the byte order in memory to R, G, B, A on any platform, so rows can be copied as
        // they are. The first surface is freed at once; the converted one is held until its pixels
        // are copied below.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surf);
        if (!rgba) continue;
        // A strip wider than the limit is cut off on the right.
        const int w = std::min(rgba->w, kMaxWidth);
        // Starts a new row when the strip does not fit, with a gap of one pixel between strips and
        // rows. Strips 1500 and 600 wide and 20 high: 1501 + 600 exceeds 2048, so the second goes
        // to x 0, y 21, and the image is 1501 by 41.
        if (shelfX + w > kMaxWidth) {
            shelfY += shelfH + 1;
            shelfX = 0;
            shelfH = 0;
        }
        out.segmentRects[i] = RasterizedText::PixelRect{shelfX, shelfY, w, rgba->h};
        shelfX += w + 1;
        shelfH = std::max(shelfH, rgba->h);
        width = std::max(width, shelfX);
        rendered[i].surface = rgba;
    }
    out.width = std::max(1, width);
    out.height = std::max(1, shelfY + shelfH);
    // The cast makes the whole product size_t instead of int. Zero fill leaves the gaps
    // transparent.
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* surf = rendered[i].surface;
        if (!surf) continue;
        const auto& r = out.segmentRects[i];
        SDL_LockSurface(surf);
        // Copied row by row, as the surface's pitch may include padding and the image has its own
        // row length.
        for (int y = 0; y < r.h; ++y) {
            const auto* src =
                static_cast<const std::uint8_t*>(surf->pixels) + static_cast<std::size_t>(y) * surf->pitch;
            std::uint8_t* dst = out.rgba.data() + (static_cast<std::size_t>(r.y + y) * out.width + r.x) * 4;
            std::memcpy(dst, src, static_cast<std::size_t>(r.w) * 4);
        }
        SDL_UnlockSurface(surf);
        SDL_FreeSurface(surf);
    }
    return out;
}

}  // namespace engine::ui
