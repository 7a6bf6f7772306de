#include "aqueous/catalogue.hpp"
