// A 2D screen's drawing sorted into strings, boxes and pictures, and the checks of their layout.
#include "DrawnLayout.h"

#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"

#include <algorithm>
#include <cstdio>

// Turns the recorded triangle lists back into screen rectangles and reports those that collide or
// leave the screen. readDrawnLayout walks the recorded calls to learn which lists were textured,
// then sorts each quad by depth and colour into text, shadow, box or picture. layoutFaults takes
// that result and compares the pieces pair by pair, with the overlap test here deciding each case.
// A shared strip of exactly one pixel is no overlap: columns 0 to 10 and 9 to 20 share 1, while 0
// to 10 and 8 to 20 share 2.
bool SLayoutRect::overlaps(const SLayoutRect& other) const {
    const float across = std::min(right, other.right) - std::max(left, other.left);
    const float down = std::min(bottom, other.bottom) - std::max(top, other.top);
    return across > 1.0f && down > 1.0f;
}

namespace {

SLayoutRect quadRect(const vyxnull::SListCall& list, const int32_t first) {
    // Starts inside out, so the first corner replaces all four sides and the corners may come in
    // any order.
    SLayoutRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (int32_t i = first; i < first + 4; ++i) {
        const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
        r.left = std::min(r.left, v.sx);
        r.right = std::max(r.right, v.sx);
        r.top = std::min(r.top, v.sy);
        r.bottom = std::max(r.bottom, v.sy);
    }
    return r;
}

void grow(SLayoutRect& into, const SLayoutRect& r) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

std::string describe(const SLayoutRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)-(%.1f, %.1f)", static_cast<double>(r.left),
                  static_cast<double>(r.top), static_cast<double>(r.right), static_cast<double>(r.bottom));
    return text;
}

std::string describe(const SLayoutText& t) {
    char text[32];
    // The mask drops the alpha byte, so 0xFF20C040 prints as #20C040.
    std::snprintf(text, sizeof text, "text #%06X ", t.colour & 0xFFFFFFu);
    return text + describe(t.bounds);
}

bool glyphsMeet(const SLayoutText& a, const SLayoutText& b) {
    // The bounds enclose every glyph, so bounds that stay apart settle it without the glyph loops.
    // Bounds that meet prove nothing yet, since they also span the gaps between glyphs.
    if (!a.bounds.overlaps(b.bounds)) {
        return false;
    }
    for (const SLayoutRect& g : a.glyphs) {
        for (const SLayoutRect& h : b.glyphs) {
            if (g.overlaps(h)) {
                return true;
            }
        }
    }
    return false;
}

bool glyphsMeet(const SLayoutText& a, const SLayoutRect& box) {
    if (!a.bounds.overlaps(box)) {
        return false;
    }
    return std::any_of(a.glyphs.begin(), a.glyphs.end(), [&](const SLayoutRect& g) { return g.overlaps(box); });
}

bool onScreen(const SLayoutRect& r, const int32_t w, const int32_t h) {
    // Quads name pixel centres, half a pixel inside their edges.
    return r.left >= -0.5f && r.top >= -0.5f && r.right <= static_cast<float>(w) + 0.5f &&
           r.bottom <= static_cast<float>(h) + 0.5f;
}

}  // namespace

SDrawnLayout readDrawnLayout(const float fontDepth, const uint32_t shadowRgb) {
    SDrawnLayout out;
    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    // The texture of stage 0 when each list was drawn, from the calls in their order.
    std::vector<bool> textured;
    // Lists drawn before the first texture selection of stage 0 count as untextured.
    bool selected = false;
    size_t next = 0;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("selectTexture ", 0) == 0) {
            const size_t space = call.rfind(' ');
            if (call.substr(space + 1) == "0") {
                // The texture stands between the 14 characters of "selectTexture " and the last
                // space, the stage after it. "selectTexture 5 0" puts texture 5 on stage 0 and
                // sets the flag; "selectTexture 0 0" clears it; "selectTexture 5 1" changes
                // nothing.
                selected = call.substr(14, space - 14) != "0";
            }
        } else if (next < lists.size() && call.rfind(lists[next].name + " ", 0) == 0) {
            // Lists are matched to calls by name and in order, so each entry here lines up with
            // the list of the same index.
            textured.push_back(selected);
            ++next;
        }
    }
    // Lists that found no matching call count as textured, which makes their quads pictures.
    textured.resize(lists.size(), true);

    // The string being read, by its index; -1 for none.
    int64_t current = -1;
    bool inShadow = false;
    float lastLeft = 0.0f;
    for (size_t i = 0; i < lists.size(); ++i) {
        const vyxnull::SListCall& list = lists[i];
        // Only lists made wholly of quads pass: 4 vertices to 2 triangles, so 8 vertices must come
        // with 4 triangles.
        if (list.name != "polyListD3DTL" || list.count % 4 != 0 || list.triangles != list.count / 2) {
            continue;
        }
        for (int32_t first = 0; first < list.count; first += 4) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(first);
            const SLayoutRect r = quadRect(list, first);
            // An exact comparison: fontDepth must be the very value the fonts draw at, or the text
            // lands among the boxes and pictures. Any quad at another depth also ends the current
            // string.
            if (v.z != fontDepth) {
                current = -1;
                (textured[i] ? out.pictures : out.boxes).push_back(r);
                continue;
            }
            // Alpha is ignored here, so a fading shadow is still a shadow. The string test below
            // compares the whole colour, alpha included.
            if ((v.color & 0xFFFFFFu) == (shadowRgb & 0xFFFFFFu)) {
                out.shadows.push_back(r);
                inShadow = true;
                continue;
            }
            // A new string: after a shadow, in another colour, or back to the left (a new line).
            const bool same = current >= 0 && !inShadow && out.texts[static_cast<size_t>(current)].colour == v.color &&
                              r.left >= lastLeft;
            if (!same) {
                // The new string's bounds start as its first glyph, so they never take in the
                // origin.
                out.texts.push_back(SLayoutText{v.color, r, {}, {}});
                current = static_cast<int64_t>(out.texts.size()) - 1;
            }
            SLayoutText& text = out.texts[static_cast<size_t>(current)];
            text.glyphs.push_back(r);
            text.texels.emplace_back(v.u, v.v);
            grow(text.bounds, r);
            inShadow = false;
            lastLeft = r.left;
        }
    }
    return out;
}

std::vector<std::string> layoutFaults(const SDrawnLayout& layout, const int32_t w, const int32_t h,
                                      const SLayoutChecks checks) {
    std::vector<std::string> faults;
    const SLayoutRect screen{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    // Boxes always count as solid; pictures join them only when asked for.
    std::vector<SLayoutRect> solids = layout.boxes;
    if (checks.pictures) {
        for (const SLayoutRect& p : layout.pictures) {
            // Backgrounds and full-height strips (film scratches) lie under everything.
            if (p.height() < screen.height() - 2.0f) {
                solids.push_back(p);
            }
        }
    }
    for (size_t i = 0; i < layout.texts.size(); ++i) {
        const SLayoutText& a = layout.texts[i];
        if (!onScreen(a.bounds, w, h)) {
            faults.push_back(describe(a) + " leaves the screen");
        }
        // Starting at i + 1 reports each pair once and never sets a text against itself.
        for (size_t j = i + 1; j < layout.texts.size(); ++j) {
            if (glyphsMeet(a, layout.texts[j])) {
                faults.push_back(describe(a) + " runs into " + describe(layout.texts[j]));
            }
        }
        for (const SLayoutRect& box : solids) {
            // Only the columns are compared for a backing: a box from 10 to 200 backs a text from
            // 20 to 150 whatever their rows.
            if (!box.containsAcross(a.bounds) && glyphsMeet(a, box)) {
                faults.push_back(describe(a) + " runs into the box " + describe(box));
            }
        }
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        if (!onScreen(solids[i], w, h)) {
            faults.push_back("the box " + describe(solids[i]) + " leaves the screen");
        }
        for (size_t j = i + 1; checks.solidsApart && j < solids.size(); ++j) {
            // One piece holding the other is allowed in either order, since the list says nothing
            // about which is the frame.
            if (solids[i].overlaps(solids[j]) && !solids[i].contains(solids[j]) && !solids[j].contains(solids[i])) {
                faults.push_back("the box " + describe(solids[i]) + " overlaps " + describe(solids[j]));
            }
        }
    }
    return faults;
}
