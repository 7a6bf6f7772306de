// The ternary diagrams: the frame's geometry, the isotherms worked by hand at
// 200 C, the documents as XML, and the samples read back from the SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interpret/diagrams.hpp"
#include "interpret/geothermometers.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

constexpr double kPx = 0.006;  // the SVG holds two decimals

// The element (from '<' to '>') that carries the given attribute text.
std::string_view element_with(std::string_view svg, std::string_view attribute) {
    const std::size_t at = svg.find(attribute);
    if (at == std::string_view::npos) throw std::runtime_error("no element with " + std::string(attribute));
    const std::size_t open = svg.rfind('<', at);
    return svg.substr(open, svg.find('>', at) - open + 1);
}

// Every element that starts with the given text (views into svg, which must outlive them).
std::vector<std::string_view> elements_starting(std::string_view svg, std::string_view start) {
    std::vector<std::string_view> found;
    for (std::size_t at = svg.find(start); at != std::string_view::npos; at = svg.find(start, at + 1))
        found.push_back(svg.substr(at, svg.find('>', at) - at + 1));
    return found;
}

std::string_view attribute_text(std::string_view element, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string_view::npos) throw std::runtime_error("no attribute " + std::string(name));
    const std::size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

double attribute(std::string_view element, std::string_view name) {
    const std::string_view text = attribute_text(element, name);
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: " + std::string(text));
    return v;
}

Xy point(std::string_view element, std::string_view x, std::string_view y) {
    return {attribute(element, x), attribute(element, y)};
}

void expect_at(Xy got, Xy want) {
    EXPECT_NEAR(got.x, want.x, kPx);
    EXPECT_NEAR(got.y, want.y, kPx);
}

// xmllint's verdict on a document, or nothing when xmllint is not installed.
std::optional<bool> xmllint_accepts(const std::string& svg) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
    const Scratch dir;
    dir.put("diagram.svg", svg);
    const std::string command = "xmllint --noout '" + (dir.path() / "diagram.svg").string() + "'";
    return std::system(command.c_str()) == 0;
}

// Frame: top (400, 90), bottom left (100, 609.6152), bottom right (700, 609.6152).
constexpr double kBase = 609.6152422706632;

TEST(Diagrams, TernaryPointsLandOnTheFrame) {
    struct Case {
        Ternary p;
        Xy xy;
    };
    const Case cases[] = {
        {{100, 0, 0}, {400.0, 90.0}},
        {{0, 100, 0}, {100.0, kBase}},
        {{0, 0, 100}, {700.0, kBase}},
        // x = 0.25 x 400 + 0.25 x 100 + 0.5 x 700 = 475; y = 0.25 x 90 + 0.75 x 609.61524 = 479.71143
        {{25, 25, 50}, {475.0, 479.71143}},
        // Shares not summing to 100 are taken relative to their sum: (1, 1, 2) as (25, 25, 50).
        {{1, 1, 2}, {475.0, 479.71143}},
        // x = 80 + 60 + 140 = 280; y = 18 + 0.8 x 609.61524 = 505.69219
        {{20, 60, 20}, {280.0, 505.69219}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.a);
        const Xy got = ternary_xy(c.p);
        EXPECT_NEAR(got.x, c.xy.x, 1e-4);
        EXPECT_NEAR(got.y, c.xy.y, 1e-4);
    }
}

// At 200 C, T = 473.15 K:
// Na/K: log10(Na/K) = 1390 / 473.15 - 1.75 = 1.18784; Na/K = 15.40840; on the diagram
//   a/b = (Na/1000)/(K/100) = 1.540840, so on the Na-K side a = 60.64294, b = 39.35706;
//   x = 100 + 3a = 281.92882, y = 0.9a + 6.0961524 b = 294.50529.
// K/Mg: log10(K^2/Mg) = 14 - 4410 / 473.15 = 4.67951; b/c = (K/100)/sqrt(Mg) =
//   10^(4.67951 / 2 - 2) = 2.186474, so on the K-Mg side b = 68.61735, c = 31.38265;
//   x = b + 7c = 288.29592, y = 609.61524.
// Crossing: a = 1.540840 b, c = b / 2.186474, a + b + c = 100: b = 33.35337,
//   a = 51.39221, c = 15.25441; x = 345.70312, y = 342.57346.
TEST(Diagrams, IsothermsAt200CByHand) {
    const Ternary nk = na_k_isotherm_end(200.0);
    EXPECT_NEAR(nk.a, 60.64294, 1e-4);
    EXPECT_NEAR(nk.b, 39.35706, 1e-4);
    EXPECT_NEAR(nk.c, 0.0, 1e-12);
    const Ternary km = k_mg_isotherm_end(200.0);
    EXPECT_NEAR(km.a, 0.0, 1e-12);
    EXPECT_NEAR(km.b, 68.61735, 1e-4);
    EXPECT_NEAR(km.c, 31.38265, 1e-4);
    const Ternary eq = full_equilibrium_point(200.0);
    EXPECT_NEAR(eq.a, 51.39221, 1e-4);
    EXPECT_NEAR(eq.b, 33.35337, 1e-4);
    EXPECT_NEAR(eq.c, 15.25441, 1e-4);
}

TEST(Diagrams, AWaterAtEquilibriumAt200CPlotsOnTheCurve) {
    // K = 100 mg/kg; Na = 100 x 15.40840 = 1540.840; Mg = K^2 / 10^4.67951 = 10^(4 - 4.67951)
    // = 0.2091758 mg/kg. Both Giggenbach thermometers read 200 C and the point is the crossing.
    SoluteMgKg w;
    w.na = 1540.840;
    w.k = 100.0;
    w.mg = 0.2091758;
    for (const Geothermometer& g : geothermometers(w)) {
        if (g.id == "na_k_giggenbach_1988" || g.id == "k_mg_giggenbach_1988") {
            SCOPED_TRACE(g.id);
            ASSERT_TRUE(g.t_celsius.has_value());
            EXPECT_NEAR(*g.t_celsius, 200.0, 0.001);
        }
    }
    const auto p = na_k_mg(w);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->a, 51.39221, 1e-4);
    EXPECT_NEAR(p->b, 33.35337, 1e-4);
    EXPECT_NEAR(p->c, 15.25441, 1e-4);
}

TEST(Diagrams, NaKMgDrawsEachIsothermBetweenItsCornerAndItsSide) {
    const std::string svg = na_k_mg_svg({});

    // 200 C, worked above.
    const auto nk = element_with(svg, "id=\"na-k-200\"");
    expect_at(point(nk, "x1", "y1"), {700.0, kBase});
    expect_at(point(nk, "x2", "y2"), {281.92882, 294.50529});
    const auto km = element_with(svg, "id=\"k-mg-200\"");
    expect_at(point(km, "x1", "y1"), {400.0, 90.0});
    expect_at(point(km, "x2", "y2"), {288.29592, kBase});

    // Every 20 C from 80 to 340 C, in both families, each labelled.
    for (int t = 80; t <= 340; t += 20) {
        SCOPED_TRACE(t);
        EXPECT_NO_THROW(element_with(svg, "id=\"na-k-" + std::to_string(t) + "\""));
        EXPECT_NO_THROW(element_with(svg, "id=\"k-mg-" + std::to_string(t) + "\""));
        EXPECT_EQ(elements_starting(svg, ">" + std::to_string(t) + "</text>").size(), 2u);
    }
    EXPECT_TRUE(elements_starting(svg, "id=\"na-k-60\"").empty());
    EXPECT_TRUE(elements_starting(svg, "id=\"na-k-360\"").empty());
}

// Where two lines, each given by two points, cross.
Xy crossing(Xy p1, Xy p2, Xy q1, Xy q2) {
    const double d = (p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x);
    const double s = ((q1.x - p1.x) * (q2.y - q1.y) - (q1.y - p1.y) * (q2.x - q1.x)) / d;
    return {p1.x + s * (p2.x - p1.x), p1.y + s * (p2.y - p1.y)};
}

TEST(Diagrams, FullEquilibriumWhereIsothermsCross) {
    const std::string svg = na_k_mg_svg({});
    const auto curve = attribute_text(element_with(svg, "id=\"full-equilibrium\""), "points");
    std::vector<Xy> vertices;
    for (std::size_t at = 0; at < curve.size();) {
        std::size_t end = curve.find(' ', at);
        if (end == std::string_view::npos) end = curve.size();
        const std::string_view pair = curve.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        Xy v;
        std::from_chars(pair.data(), pair.data() + comma, v.x);
        std::from_chars(pair.data() + comma + 1, pair.data() + pair.size(), v.y);
        vertices.push_back(v);
        at = end + 1;
    }
    ASSERT_FALSE(vertices.empty());
    for (int t = 80; t <= 340; t += 20) {
        SCOPED_TRACE(t);
        const auto nk = element_with(svg, "id=\"na-k-" + std::to_string(t) + "\"");
        const auto km = element_with(svg, "id=\"k-mg-" + std::to_string(t) + "\"");
        const Xy x = crossing(point(nk, "x1", "y1"), point(nk, "x2", "y2"), point(km, "x1", "y1"),
                              point(km, "x2", "y2"));
        double nearest = 1e9;
        for (const Xy& v : vertices) nearest = std::min(nearest, std::hypot(v.x - x.x, v.y - x.y));
        EXPECT_LT(nearest, 0.05);  // both from rounded end points
    }
    // The crossing at 200 C, worked above.
    const auto nk = element_with(svg, "id=\"na-k-200\"");
    const auto km = element_with(svg, "id=\"k-mg-200\"");
    const Xy x200 = crossing(point(nk, "x1", "y1"), point(nk, "x2", "y2"), point(km, "x1", "y1"),
                             point(km, "x2", "y2"));
    EXPECT_NEAR(x200.x, 345.70312, 0.05);
    EXPECT_NEAR(x200.y, 342.57346, 0.05);
}

TEST(Diagrams, SamplesSitWhereTheirCoordinatesPutThem) {
    // Na 1000, K 100, Mg 4 mg/kg: (25, 25, 50) -> (475, 479.71143), worked above.
    SoluteMgKg w;
    w.na = 1000.0;
    w.k = 100.0;
    w.mg = 4.0;
    w.cl = 100.0;
    w.so4 = 300.0;
    w.hco3 = 100.0;
    const Ternary nkm = *na_k_mg(w);
    const Ternary csh = *cl_so4_hco3(w);
    const std::vector<DiagramPoint> on_nkm = {{"W-1", nkm.a, nkm.b, nkm.c}, {"corner", 0.0, 0.0, 100.0}};
    const std::vector<DiagramPoint> on_csh = {{"W-1", csh.a, csh.b, csh.c}};

    const std::string nkm_svg = na_k_mg_svg(on_nkm);
    const auto nkm_points = elements_starting(nkm_svg, "<circle class=\"sample\"");
    ASSERT_EQ(nkm_points.size(), 2u);
    expect_at(point(nkm_points[0], "cx", "cy"), {475.0, 479.71143});
    expect_at(point(nkm_points[1], "cx", "cy"), {700.0, kBase});

    // Cl 100, SO4 300, HCO3 100: (20, 60, 20) -> (280, 505.69219), worked above.
    const std::string csh_svg = cl_so4_hco3_svg(on_csh);
    const auto csh_points = elements_starting(csh_svg, "<circle class=\"sample\"");
    ASSERT_EQ(csh_points.size(), 1u);
    expect_at(point(csh_points[0], "cx", "cy"), {280.0, 505.69219});
}

TEST(Diagrams, APointWithoutCoordinatesIsNamedInsteadOfDrawn) {
    const std::vector<DiagramPoint> samples = {
        {"good", 20.0, 60.0, 20.0}, {"negative", -1.0, 50.0, 51.0}, {"empty", 0.0, 0.0, 0.0},
        {"nan", std::nan(""), 50.0, 50.0}};
    const std::string svg = cl_so4_hco3_svg(samples);
    EXPECT_EQ(elements_starting(svg, "<circle class=\"sample\"").size(), 1u);
    const auto note = element_with(svg, "id=\"not-plotted\"");
    const std::size_t from = svg.find(note) + note.size();
    EXPECT_EQ(svg.substr(from, svg.find("</text>", from) - from),
              "Not plotted (no coordinates): negative, empty, nan");
    EXPECT_TRUE(elements_starting(cl_so4_hco3_svg({}), "id=\"not-plotted\"").empty());
}

TEST(Diagrams, LabelsAreEscapedForXml) {
    struct Case {
        std::string raw, escaped;
    };
    const Case cases[] = {
        {"A&B <1> \"q\" 'x'", "A&amp;B &lt;1&gt; &quot;q&quot; &apos;x&apos;"},
        {"N\xE1mafjall", "N\xC3\xA1mafjall"},             // Latin-1 a-acute becomes UTF-8
        {"\xE2\x88\x9A" "Mg 5\xC2\xB0", "\xE2\x88\x9A" "Mg 5\xC2\xB0"},  // valid UTF-8 kept
        {"tab\there\x01", "tab here "},                   // control characters
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // an overlong form is not UTF-8
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},                 // U+FFFE is no XML character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(xml_text(c.raw), c.escaped);
    }
    const std::vector<DiagramPoint> samples = {{"A&B <1>", 20.0, 60.0, 20.0}};
    EXPECT_NE(cl_so4_hco3_svg(samples).find(">A&amp;B &lt;1&gt;</text>"), std::string::npos);
}

TEST(Diagrams, BothDocumentsAreWellFormedXml) {
    const std::vector<DiagramPoint> samples = {
        {"A&B <1> \"q\" 'x'", 30.0, 30.0, 40.0}, {"N\xE1mafjall \x01", 10.0, 80.0, 10.0},
        {"skipped & named", -1.0, 0.0, 0.0}};
    for (const std::string& svg : {na_k_mg_svg(samples), cl_so4_hco3_svg(samples), na_k_mg_svg({})}) {
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
        const auto verdict = xmllint_accepts(svg);
        if (!verdict) GTEST_SKIP() << "xmllint is not installed: the XML check was not made";
        EXPECT_TRUE(*verdict) << svg;
    }
}

TEST(Diagrams, CornerLabelsAndFieldNamesAreText) {
    const std::string nkm = na_k_mg_svg({});
    for (const char* corner : {">Na/1000</text>", ">K/100</text>", ">\xE2\x88\x9AMg</text>"})
        EXPECT_NE(nkm.find(corner), std::string::npos) << corner;

    const std::string csh = cl_so4_hco3_svg({});
    for (const char* corner : {">Cl</text>", ">SO\xE2\x82\x84</text>", ">HCO\xE2\x82\x83</text>"})
        EXPECT_NE(csh.find(corner), std::string::npos) << corner;

    // Each field name sits nearer its own place than the others: mature waters by
    // the Cl corner, steam-heated by SO4, peripheral by HCO3, volcanic by the
    // middle of the Cl-SO4 side.
    const Xy places[] = {{400.0, 90.0}, {100.0, kBase}, {700.0, kBase}, {250.0, (90.0 + kBase) / 2.0}};
    const struct {
        const char* id;
        const char* name;
        int place;
    } fields[] = {{"field-mature", "mature waters", 0},
                  {"field-steam-heated", "steam-heated waters", 1},
                  {"field-peripheral", "peripheral waters", 2},
                  {"field-volcanic", "volcanic waters", 3}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        const auto e = element_with(csh, std::string("id=\"") + f.id + "\"");
        EXPECT_NE(csh.find(std::string(e) + f.name + "</text>"), std::string::npos);
        const Xy at = point(e, "x", "y");
        int nearest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::hypot(at.x - places[i].x, at.y - places[i].y) <
                std::hypot(at.x - places[nearest].x, at.y - places[nearest].y))
                nearest = i;
        EXPECT_EQ(nearest, f.place);
    }
}

}  // namespace
}  // namespace halmor::test
