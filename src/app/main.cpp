// HALMOR: converts a water analysis (and the gas of the same discharge) to
// moles and molalities, reports it, and writes the companion run files.
#include <filesystem>
#include <iostream>

#include "app/driver.hpp"

int main() {
    std::ios::sync_with_stdio(false);
    return halmor::run_halmor(std::cin, std::cout, std::cerr, std::filesystem::current_path());
}
