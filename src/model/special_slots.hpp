// The slots of the species tables that the dialogue treats by their place,
// whatever the database names them, and what each is taken as.
#pragma once

#include <array>
#include <string_view>

namespace halmor::slot {

inline constexpr int kHydrogenIon = 1;  // H+, typed only in moles
inline constexpr int kWater = 2;        // in kilograms, typed only in moles
inline constexpr int kChloride = 3;     // the density of an mg/l analysis may come from it
inline constexpr int kCarbonate = 5;    // typed in one of five forms
inline constexpr int kSulfide = 6;      // typed in one of three forms
inline constexpr int kSilica = 7;       // typed in one of two forms
inline constexpr int kOxygen = 31;      // aqueous oxygen, which sulfide cannot go with

// A slot's role, and a part of the name that every usual form of it has.
struct Role {
    int slot;
    std::string_view role;
    std::array<std::string_view, 3> names;  // empty entries are none
};

inline constexpr Role kRoles[] = {
    {kWater, "water", {"H2O"}},
    {kChloride, "chloride (the density from Cl-)", {"Cl-"}},
    {kCarbonate, "the carbonate component", {"CO3", "CO2"}},
    {kSulfide, "the sulfide component", {"HS", "H2S", "S--"}},
    {kSilica, "the silica component", {"SiO2", "H4SiO4"}},
    {kOxygen, "aqueous oxygen", {"O2"}},
};

}  // namespace halmor::slot
