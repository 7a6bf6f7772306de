/*
 * Maps laboratory column headings onto the database's component slots. split_heading cuts a
 * heading into its name, unit text and "as X". match_component then tries, in order, the
 * database's own name, the kForms headings, a name ending in " as X" or "_as_X", alkalinity, a
 * bare name, and a bare form name of slots 5 to 7. find_slot is shared by these steps: exact names
 * win over bare names, and several matches give an error. metadata_name recognises columns carried
 * into the summary, and closest_names ranks suggestions from slots, forms, given columns and
 * metadata names by distance.
 */
#include "batch/lab_headers.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "batch/words.hpp"
#include "io/failure.hpp"
#include "model/special_slots.hpp"

namespace halmor::batch {
namespace {

// IUPAC's conventional atomic weights (Commission on Isotopic Abundances and
// Atomic Weights, table of standard atomic weights, abridged to five figures).
constexpr std::array<AtomicWeight, 8> kAtomicWeights{{
    {"B", 10.81},
    {"N", 14.007},
    {"S", 32.06},
    {"P", 30.974},
    {"C", 12.011},
    {"Ca", 40.078},
    {"O", 15.999},
    {"H", 1.008},
}};

// Each row is heading, bare species name, measured symbol and species per measured unit. Every
// row's symbol except the alkalinity row's must be in kAtomicWeights, because measured_as
// dereferences atomic_weight(as) unchecked. The empty species marks the alkalinity row, which
// match_component sends to alkalinity().
constexpr std::array<ConventionalForm, 7> kForms{{
    {"B", "B(OH)3", "B", 1.0},
    {"NH4-N", "NH4", "N", 1.0},
    {"NO3-N", "NO3", "N", 1.0},
    {"NO2-N", "NO2", "N", 1.0},
    {"SO4-S", "SO4", "S", 1.0},
    {"PO4-P", "PO4", "P", 1.0},
    {"alkalinity_as_CaCO3", "", "CaCO3", 2.0},
}};

// A match with no error; the defaults stand for the slot's species itself, typed with no form
// answer.
ComponentMatch matched(int slot, std::optional<Measured> measured = std::nullopt, int form = 0,
                       bool equivalents_only = false) {
    Component c;
    c.slot = slot;
    c.measured = measured;
    c.form = form;
    c.equivalents_only = equivalents_only;
    return {c, ""};
}

// The bare names of the forms of slots 5, 6 and 7, by form answer.
constexpr std::array<std::string_view, 5> kCarbonateForms{"CO3", "HCO3", "H2CO3", "CO2", "C"};
constexpr std::array<std::string_view, 3> kSulfideForms{"HS", "H2S", "S"};
constexpr std::array<std::string_view, 2> kSilicaForms{"SiO2", "Si"};
// Form answers are 1-based positions in these arrays, so "HCO3" at index 1 of kCarbonateForms is
// answer 2.
constexpr int kHCO3Form = 2;

// metadata_name compares against these without regard to case, and closest_names offers them as
// suggestions.
constexpr std::array<std::string_view, 15> kMetadata{"date",     "time",      "location", "site",      "well",
                                                     "depth",    "elevation", "latitude", "longitude", "easting",
                                                     "northing", "lab",       "lab_id",   "notes",     "comment"};

// Any other slot gets an empty span, so a search in it finds nothing and the form answer stays 0.
std::span<const std::string_view> forms_of(int slot) {
    switch (slot) {
        case slot::kCarbonate: return kCarbonateForms;
        case slot::kSulfide: return kSulfideForms;
        case slot::kSilica: return kSilicaForms;
        default: return {};
    }
}

// A linear, case-sensitive search; an unknown symbol gives nothing.
std::optional<double> atomic_weight(std::string_view symbol) {
    for (const AtomicWeight& a : kAtomicWeights)
        if (a.symbol == symbol) return a.weight;
    return std::nullopt;
}

// A bracket's text read as a unit with an optional " as X".
std::pair<std::string_view, std::string_view> unit_and_as(std::string_view inner) {
    inner = trim(inner);
    // Finds the first " as " with a blank or tab on each side, "as" in any case; k + 4 <= size
    // keeps k + 3 in range. For "mg/L as CaCO3", k = 4 splits it into "mg/L" and "CaCO3"; a
    // trailing "mg/L as" has no blank after "as" and is not split.
    for (std::size_t k = 0; k + 4 <= inner.size(); ++k)
        if ((inner[k] == ' ' || inner[k] == '\t') && same_ignoring_case(inner.substr(k + 1, 2), "as") &&
            (inner[k + 3] == ' ' || inner[k + 3] == '\t'))
            return {trim(inner.substr(0, k)), trim(inner.substr(k + 4))};
    return {inner, {}};
}

// A name that ends in " as X" or "_as_X": the name and X.
std::pair<std::string_view, std::string_view> name_and_as(std::string_view name) {
    // Like unit_and_as, but both sides may instead be underscores; a blank on one side and an
    // underscore on the other does not count. For "alkalinity_as_CaCO3", k = 10 gives "alkalinity"
    // and "CaCO3".
    for (std::size_t k = 0; k + 4 <= name.size(); ++k) {
        const char before = name[k];
        const char after = name[k + 3];
        const bool blanks = (before == ' ' || before == '\t') && (after == ' ' || after == '\t');
        const bool underscores = before == '_' && after == '_';
        if ((blanks || underscores) && same_ignoring_case(name.substr(k + 1, 2), "as"))
            return {trim(name.substr(0, k)), trim(name.substr(k + 4))};
    }
    return {name, {}};
}

std::string slot_list(const std::vector<int>& found, std::span<const SlotSpecies> slots) {
    std::string out;
    for (int s : found)
        out += (out.empty() ? "" : ", ") + io::quoted_text(slots[static_cast<std::size_t>(s - 1)].name) + " (slot " +
               std::to_string(s) + ")";
    return out;
}

// The slot a name stands for as written, or by its bare name; an error when
// several slots have it.
struct SlotFound {
    int slot = 0;  // 0: none
    bool bare = false;
    std::string error;
};
// Collects the 1-based slots whose full name equals the name, and those whose bare name equals it.
// The name itself is compared as given, not reduced to its bare form.
SlotFound find_slot(std::string_view name, std::span<const SlotSpecies> slots) {
    std::vector<int> exact;
    std::vector<int> bare;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].name == name) exact.push_back(static_cast<int>(k) + 1);
        if (bare_name(slots[k].name) == name) bare.push_back(static_cast<int>(k) + 1);
    }
    // Exact matches take precedence; the bare matches count only when no slot has the name
    // exactly.
    const std::vector<int>& found = exact.empty() ? bare : exact;
    if (found.empty()) return {};
    if (found.size() > 1) {
        // Several exact names are a flaw of the database, reported with the first two slots.
        // Several bare matches list every slot and keep bare set, so match_component can defer
        // that error.
        if (!exact.empty())
            return {0, false,
                    "KESTOBAN.QVN gives the name " + io::quoted_text(name) + " to slots " + std::to_string(found[0]) +
                        " and " + std::to_string(found[1]) + ", so the column is ambiguous"};
        return {0, true,
                io::quoted_text(name) + " names more than one species of KESTOBAN.QVN: " + slot_list(found, slots) +
                    "; head the column with the one meant"};
    }
    // bare is set exactly when the single match came from the bare names.
    return {found.front(), exact.empty(), ""};
}

// The species of a slot taken as what was measured.
ComponentMatch measured_as(int slot, std::string_view as, std::span<const SlotSpecies> slots) {
    // slot must lie in 1..slots.size(), since it indexes slots[slot - 1].
    const std::string_view species = bare_name(slots[static_cast<std::size_t>(slot - 1)].name);
    // Slot 5 as CaCO3 is converted by the CaCO3 weight, two HCO3 per CaCO3, and typed in the HCO3
    // form. As HCO3 it is the species itself in that form.
    if (slot == slot::kCarbonate && as == "CaCO3")
        return matched(slot, Measured{"CaCO3", kCaCO3Weight, 2.0}, kHCO3Form);
    if (slot == slot::kCarbonate && as == "HCO3") return matched(slot, std::nullopt, kHCO3Form);
    // Otherwise a kForms row must match both the slot's bare species and the measured symbol, e.g.
    // slot NO3 as N. The error lists every kForms heading.
    for (const ConventionalForm& f : kForms)
        if (f.species == species && f.as == as) return matched(slot, Measured{f.as, *atomic_weight(as), f.per});
    std::string known;
    for (const ConventionalForm& f : kForms) known += (known.empty() ? "" : ", ") + std::string(f.heading);
    return {std::nullopt, io::quoted_text(slots[static_cast<std::size_t>(slot - 1)].name) + " as " +
                              io::quoted_text(as) + " is no form the batch converts; the forms: " + known};
}

ComponentMatch alkalinity(std::string_view as, std::span<const SlotSpecies> slots) {
    // Fewer than five slots means the database has no carbonate slot.
    if (slots.size() < static_cast<std::size_t>(slot::kCarbonate))
        return {std::nullopt, "alkalinity goes to the carbonate, slot 5, which KESTOBAN.QVN lacks"};
    // Without a unit "as", only an equivalent unit can say what the alkalinity is, so the
    // component is flagged equivalents_only.
    if (as.empty()) return matched(slot::kCarbonate, std::nullopt, kHCO3Form, true);
    if (as == "CaCO3" || as == "HCO3") return measured_as(slot::kCarbonate, as, slots);
    return {std::nullopt, "alkalinity is taken as CaCO3 or as HCO3, not as " + io::quoted_text(as)};
}

// A form of slot 5, 6 or 7 named by itself ("Si", "H2S", "CO2"): that slot,
// typed in that form. C and S alone are too often total carbon or sulfur.
ComponentMatch form_by_name(std::string_view name, std::span<const SlotSpecies> slots) {
    // Returning neither lets the caller report "C" or "S" as an unmatched name rather than as
    // carbonate or sulfide.
    if (name == "C" || name == "S") return {};
    for (int s : {slot::kCarbonate, slot::kSulfide, slot::kSilica}) {
        const std::span<const std::string_view> forms = forms_of(s);
        const auto it = std::find(forms.begin(), forms.end(), name);
        if (it == forms.end()) continue;
        if (slots.size() < static_cast<std::size_t>(s))
            return {std::nullopt,
                    io::quoted_text(name) + " goes to slot " + std::to_string(s) + ", which KESTOBAN.QVN lacks"};
        // The first slot whose forms contain the name wins; the answer is its position plus one.
        // "CO2" is index 3 of the carbonate forms, so slot 5, answer 4; "H2S" gives slot 6, answer
        // 2.
        return matched(s, std::nullopt, static_cast<int>(it - forms.begin()) + 1);
    }
    return {};
}

}  // namespace

// For "alkalinity (mg/L as CaCO3)", the bracket's inside "mg/L as CaCO3" splits into unit "mg/L"
// and "CaCO3", and the name is "alkalinity".
Heading split_heading(std::string_view heading) {
    const std::string_view h = trim(heading);
    if (!h.empty() && (h.back() == ')' || h.back() == ']')) {
        // The matching opener is found from the end, so only the last bracket group is read as a
        // unit.
        const std::size_t open = h.find_last_of(h.back() == ')' ? '(' : '[');
        if (open != std::string_view::npos) {
            const std::string_view before = h.substr(0, open);
            const auto [unit_text, as] = unit_and_as(h.substr(open + 1, h.size() - open - 2));
            if (const LabUnit* u = lab_unit(unit_text)) return {trim(before), unit_text, u, as};
            // open > 0 keeps before.back() valid. An unknown unit after a blank, "Na (mg/x)",
            // keeps its text with a null unit. Empty brackets become "()" so the heading still
            // shows a unit was written. "SiO2(aq)" has no blank before its bracket and falls
            // through.
            if (open > 0 && (before.back() == ' ' || before.back() == '\t'))
                return {trim(before), unit_text.empty() ? std::string_view("()") : unit_text, nullptr, as};
        }
    }
    // With no bracketed unit, only a last word after a blank can be one: "B mg/kg" gives "B" and
    // "mg/kg".
    const std::size_t blank = h.find_last_of(kBlanks);
    if (blank != std::string_view::npos) {
        const std::string_view word = h.substr(blank + 1);
        if (const LabUnit* u = lab_unit(word)) return {trim(h.substr(0, blank)), word, u, {}};
    }
    return {h, {}, nullptr, {}};
}

std::string_view bare_name(std::string_view name) {
    name = trim(name);
    constexpr std::string_view kAq = "(aq)";
    // "(aq)" is dropped, in any case, only when something precedes it.
    if (name.size() > kAq.size() && same_ignoring_case(name.substr(name.size() - kAq.size()), kAq))
        name.remove_suffix(kAq.size());
    // Trailing signs go: "SO4--" becomes "SO4". A name made only of signs becomes empty.
    const std::size_t end = name.find_last_not_of("+-");
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

ComponentMatch match_component(std::string_view name, std::string_view as, std::span<const SlotSpecies> slots) {
    name = trim(name);
    if (name.empty()) return {};
    if (as.empty()) {
        // The database's own name first, then the conventional headings.
        const SlotFound exact = find_slot(name, slots);
        // An ambiguous bare name is not yet an error. The heading may still be a kForms heading or
        // a form name.
        if (!exact.error.empty() && !exact.bare) return {std::nullopt, exact.error};
        // A bare-name match is held back, so a kForms heading such as "B" reaches its conventional
        // species before any slot whose bare name merely equals it.
        if (exact.slot > 0 && !exact.bare) return matched(exact.slot);
        for (const ConventionalForm& f : kForms) {
            if (f.heading != name) continue;
            if (f.species.empty()) return alkalinity(f.as, slots);
            const SlotFound s = find_slot(f.species, slots);
            if (!s.error.empty()) return {std::nullopt, s.error};
            if (s.slot == 0)
                return {std::nullopt, "the column " + io::quoted_text(name) + " goes to the species " +
                                          io::quoted_text(f.species) + ", which KESTOBAN.QVN lacks"};
            return measured_as(s.slot, f.as, slots);
        }
        const auto [base, suffix] = name_and_as(name);
        // The recursive call has a non-empty "as", so it skips this block and cannot recurse
        // again.
        if (!suffix.empty()) return match_component(base, suffix, slots);
    }
    // "alkalinity" matches in any case, with its "as" from the unit or from the name.
    if (same_ignoring_case(name, "alkalinity")) return alkalinity(as, slots);

    const SlotFound found = find_slot(name, slots);
    if (!found.error.empty()) return {std::nullopt, found.error};
    // Unknown with an "as" is an error. Without one, form_by_name may still match or return
    // neither.
    if (found.slot == 0) {
        if (!as.empty()) return {std::nullopt, "KESTOBAN.QVN has no species " + io::quoted_text(name)};
        return form_by_name(name, slots);
    }
    if (!as.empty()) return measured_as(found.slot, as, slots);
    int form = 0;
    // Only a bare-name match can name a form. Heading "HCO3" matched to slot 5 by its bare name
    // gives answer 2; an exact database name keeps 0.
    if (found.bare) {
        const std::span<const std::string_view> forms = forms_of(found.slot);
        const auto it = std::find(forms.begin(), forms.end(), name);
        if (it != forms.end()) form = static_cast<int>(it - forms.begin()) + 1;
    }
    return matched(found.slot, std::nullopt, form);
}

std::span<const AtomicWeight> atomic_weights() { return kAtomicWeights; }

std::span<const ConventionalForm> conventional_forms() { return kForms; }

// Slot 5: CO3 -2, HCO3 -1, H2CO3, CO2 and C 0. Slot 6: HS -1, S -2, H2S 0. Every other slot and
// answer gives 0.
double form_charge(int slot, int form) {
    if (slot == slot::kCarbonate) return form == 1 ? -2.0 : form == 2 ? -1.0 : 0.0;
    if (slot == slot::kSulfide) return form == 1 ? -1.0 : form == 3 ? -2.0 : 0.0;
    return 0.0;
}

std::optional<std::string_view> metadata_name(std::string_view heading) {
    heading = trim(heading);
    // A "meta:" prefix gives the rest as the kept name, whatever it is.
    if (const auto rest = after_prefix(heading, "meta:")) return *rest;
    // A plain name may carry a unit of its own: "depth (m)".
    std::string_view name = heading;
    // A bracket group is set aside only after a blank, as in split_heading. "Depth (m)" compares
    // "Depth" to "depth" and keeps "Depth (m)" whole.
    if (!heading.empty() && (heading.back() == ')' || heading.back() == ']')) {
        const std::size_t open = heading.find_last_of(heading.back() == ')' ? '(' : '[');
        if (open != std::string_view::npos && open > 0 && (heading[open - 1] == ' ' || heading[open - 1] == '\t'))
            name = trim(heading.substr(0, open));
    }
    for (std::string_view m : kMetadata)
        if (same_ignoring_case(name, m)) return heading;
    return std::nullopt;
}

std::span<const std::string_view> plain_metadata_names() { return kMetadata; }

std::string closest_names(std::string_view name, std::span<const SlotSpecies> slots,
                          std::span<const std::string_view> columns) {
    std::vector<std::pair<std::size_t, std::string>> candidates;  // distance, name
    // A name offered twice keeps its first distance, even when a later offer is nearer.
    const auto offer = [&](std::string_view shown, std::size_t d) {
        for (const auto& c : candidates)
            if (c.second == shown) return;
        candidates.emplace_back(d, std::string(shown));
    };
    for (const SlotSpecies& s : slots)
        offer(s.name, std::min(distance(name, s.name), distance(name, bare_name(s.name))));
    for (const ConventionalForm& f : kForms) {
        // The alkalinity row is offered only when slot 5 exists; other rows only when their
        // species has exactly one slot.
        const bool has_species = f.species.empty() ? slots.size() >= static_cast<std::size_t>(slot::kCarbonate)
                                                   : find_slot(f.species, slots).slot > 0;
        // Alkalinity is near by its first word as well.
        if (has_species)
            offer(f.heading, std::min(distance(name, f.heading), distance(name, name_and_as(f.heading).first)));
    }
    for (std::string_view c : columns) offer(c, distance(name, c));
    for (std::string_view m : kMetadata) offer(m, distance(name, m));
    // The stable sort keeps offer order among equal distances: slots, forms, columns, then
    // metadata names.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string out;
    // Gives at most three names, fewer when fewer candidates exist, and an empty string when there
    // are none.
    for (std::size_t k = 0; k < candidates.size() && k < 3; ++k)
        out += (k ? ", " : "") + io::quoted_text(candidates[k].second);
    return out;
}

}  // namespace halmor::batch
