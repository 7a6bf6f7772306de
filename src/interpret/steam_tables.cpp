#include "interpret/steam_tables.hpp"

#include <array>
#include <cmath>

namespace halmor::steam {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double R = gas_constant_kj_kg_k;

// The temperature where region 1 (liquid) and region 2 (vapour) give way to
// region 3 on the saturation line, and the formulation's other bounds.
constexpr double region3_from_k = 623.15;
constexpr double lowest_k = 273.15;
constexpr double region23_to_k = 863.15;
constexpr double region2_to_k = 1073.15;
constexpr double highest_mpa = 100.0;

// Relative slack on a boundary, so that a state computed to lie on it (a
// saturation pressure from its temperature, or 0.01 C + 273.15 for the triple
// point) is not refused for its last bits.
constexpr double line_slack = 1e-9;

// One term n * x^i * y^j of a basic equation.
struct Term {
    int i;
    int j;
    double n;
};

// Region 1, the dimensionless Gibbs free energy
//   gamma(pi, tau) = sum n (7.1 - pi)^i (tau - 1.222)^j,  pi = p / 16.53 MPa, tau = 1386 K / T.
constexpr std::array<Term, 34> region1_terms{{
    {0, -2, 0.14632971213167},        {0, -1, -0.84548187169114},
    {0, 0, -0.37563603672040e1},      {0, 1, 0.33855169168385e1},
    {0, 2, -0.95791963387872},        {0, 3, 0.15772038513228},
    {0, 4, -0.16616417199501e-1},     {0, 5, 0.81214629983568e-3},
    {1, -9, 0.28319080123804e-3},     {1, -7, -0.60706301565874e-3},
    {1, -1, -0.18990068218419e-1},    {1, 0, -0.32529748770505e-1},
    {1, 1, -0.21841717175414e-1},     {1, 3, -0.52838357969930e-4},
    {2, -3, -0.47184321073267e-3},    {2, 0, -0.30001780793026e-3},
    {2, 1, 0.47661393906987e-4},      {2, 3, -0.44141845330846e-5},
    {2, 17, -0.72694996297594e-15},   {3, -4, -0.31679644845054e-4},
    {3, 0, -0.28270797985312e-5},     {3, 6, -0.85205128120103e-9},
    {4, -5, -0.22425281908000e-5},    {4, -2, -0.65171222895601e-6},
    {4, 10, -0.14341729937924e-12},   {5, -8, -0.40516996860117e-6},
    {8, -11, -0.12734301741641e-8},   {8, -6, -0.17424871230634e-9},
    {21, -29, -0.68762131295531e-18}, {23, -31, 0.14478307828521e-19},
    {29, -38, 0.26335781662795e-22},  {30, -39, -0.11947622640071e-22},
    {31, -40, 0.18228094581404e-23},  {32, -41, -0.93537087292458e-25},
}};

// Region 2, the ideal-gas part gamma0(pi, tau) = ln pi + sum n tau^j and the
// residual part gammar(pi, tau) = sum n pi^i (tau - 0.5)^j,
// pi = p / 1 MPa, tau = 540 K / T (i is unused in the ideal-gas part).
constexpr std::array<Term, 9> region2_ideal_terms{{
    {0, 0, -0.96927686500217e1},
    {0, 1, 0.10086655968018e2},
    {0, -5, -0.56087911283020e-2},
    {0, -4, 0.71452738081455e-1},
    {0, -3, -0.40710498223928},
    {0, -2, 0.14240819171444e1},
    {0, -1, -0.43839511319450e1},
    {0, 2, -0.28408632460772},
    {0, 3, 0.21268463753307e-1},
}};

constexpr std::array<Term, 43> region2_residual_terms{{
    {1, 0, -0.17731742473213e-2},   {1, 1, -0.17834862292358e-1},
    {1, 2, -0.45996013696365e-1},   {1, 3, -0.57581259083432e-1},
    {1, 6, -0.50325278727930e-1},   {2, 1, -0.33032641670203e-4},
    {2, 2, -0.18948987516315e-3},   {2, 4, -0.39392777243355e-2},
    {2, 7, -0.43797295650573e-1},   {2, 36, -0.26674547914087e-4},
    {3, 0, 0.20481737692309e-7},    {3, 1, 0.43870667284435e-6},
    {3, 3, -0.32277677238570e-4},   {3, 6, -0.15033924542148e-2},
    {3, 35, -0.40668253562649e-1},  {4, 1, -0.78847309559367e-9},
    {4, 2, 0.12790717852285e-7},    {4, 3, 0.48225372718507e-6},
    {5, 7, 0.22922076337661e-5},    {6, 3, -0.16714766451061e-10},
    {6, 16, -0.21171472321355e-2},  {6, 35, -0.23895741934104e2},
    {7, 0, -0.59059564324270e-17},  {7, 11, -0.12621808899101e-5},
    {7, 25, -0.38946842435739e-1},  {8, 8, 0.11256211360459e-10},
    {8, 36, -0.82311340897998e1},   {9, 13, 0.19809712802088e-7},
    {10, 4, 0.10406965210174e-18},  {10, 10, -0.10234747095929e-12},
    {10, 14, -0.10018179379511e-8}, {16, 29, -0.80882908646985e-10},
    {16, 50, 0.10693031879409},     {18, 57, -0.33662250574171},
    {20, 20, 0.89185845355421e-24}, {20, 35, 0.30629316876232e-12},
    {20, 48, -0.42002467698208e-5}, {21, 21, -0.59056029685639e-25},
    {22, 53, 0.37826947613457e-5},  {23, 39, -0.12768608934681e-14},
    {24, 26, 0.73087610595061e-28}, {24, 40, 0.55414715350778e-16},
    {24, 58, -0.94369707241210e-6},
}};

// Region 3, the dimensionless Helmholtz free energy
//   phi(delta, tau) = n1 ln delta + sum n delta^i tau^j,
// delta = rho / 322 kg/m3, tau = 647.096 K / T.
constexpr double region3_log_n = 0.10658070028513e1;
constexpr int region3_max_i = 11;
constexpr int region3_max_j = 26;
constexpr std::array<Term, 39> region3_terms{{
    {0, 0, -0.15732845290239e2},  {0, 1, 0.20944396974307e2},
    {0, 2, -0.76867707878716e1},  {0, 7, 0.26185947787954e1},
    {0, 10, -0.28080781148620e1}, {0, 12, 0.12053369696517e1},
    {0, 23, -0.84566812812502e-2}, {1, 2, -0.12654315477714e1},
    {1, 6, -0.11524407806681e1},  {1, 15, 0.88521043984318},
    {1, 17, -0.64207765181607},   {2, 0, 0.38493460186671},
    {2, 2, -0.85214708824206},    {2, 6, 0.48972281541877e1},
    {2, 7, -0.30502617256965e1},  {2, 22, 0.39420536879154e-1},
    {2, 26, 0.12558408424308},    {3, 0, -0.27999329698710},
    {3, 2, 0.13899799569460e1},   {3, 4, -0.20189915023570e1},
    {3, 16, -0.82147637173963e-2}, {3, 26, -0.47596035734923},
    {4, 0, 0.43984074473500e-1},  {4, 2, -0.44476435428739},
    {4, 4, 0.90572070719733},     {4, 26, 0.70522450087967},
    {5, 1, 0.10770512626332},     {5, 3, -0.32913623258954},
    {5, 26, -0.50871062041158},   {6, 0, -0.22175400873096e-1},
    {6, 2, 0.94260751665092e-1},  {6, 26, 0.16436278447961},
    {7, 2, -0.13503372241348e-1}, {8, 26, -0.14834345352472e-1},
    {9, 2, 0.57922953628084e-3},  {9, 26, 0.32308904703711e-2},
    {10, 0, 0.80964802996215e-4}, {10, 1, -0.16557679795037e-3},
    {11, 26, -0.44923899061815e-4},
}};

// Region 4, the saturation line as a quadratic in beta = (p / 1 MPa)^(1/4)
// and theta = T / 1 K + n9 / (T / 1 K - n10):
//   beta^2 theta^2 + n1 beta^2 theta + n2 beta^2 + n3 beta theta^2 + n4 beta theta
//   + n5 beta + n6 theta^2 + n7 theta + n8 = 0.
constexpr std::array<double, 10> saturation_n{
    0.11670521452767e4,  -0.72421316703206e6, -0.17073846940092e2, 0.12020824702470e5,
    -0.32325550322333e7, 0.14915108613530e2,  -0.48232657361591e4, 0.40511340542057e6,
    -0.23855557567849,   0.65017534844798e3,
};

// The region 2/3 boundary, a quadratic in T: p / 1 MPa = n1 + n2 theta + n3 theta^2, theta = T / 1 K.
constexpr std::array<double, 3> boundary23_n{0.34805185628969e3, -0.11671859879975e1,
                                             0.10192970039326e-2};

// The saturation coefficient n1 .. n10 by its number.
constexpr double sat(int k) { return saturation_n[static_cast<std::size_t>(k - 1)]; }

double pressure_on_saturation_line(double t) {
    const double theta = t + sat(9) / (t - sat(10));
    const double a = theta * theta + sat(1) * theta + sat(2);
    const double b = sat(3) * theta * theta + sat(4) * theta + sat(5);
    const double c = sat(6) * theta * theta + sat(7) * theta + sat(8);
    const double root = 2.0 * c / (-b + std::sqrt(b * b - 4.0 * a * c));
    return root * root * root * root;
}

double temperature_on_saturation_line(double p) {
    const double beta = std::sqrt(std::sqrt(p));
    const double e = beta * beta + sat(3) * beta + sat(6);
    const double f = sat(1) * beta * beta + sat(4) * beta + sat(7);
    const double g = sat(2) * beta * beta + sat(5) * beta + sat(8);
    const double d = 2.0 * g / (-f - std::sqrt(f * f - 4.0 * e * g));
    const double s = sat(10) + d;
    return (s - std::sqrt(s * s - 4.0 * (sat(9) + sat(10) * d))) / 2.0;
}

double boundary23_pressure(double t) {
    return boundary23_n[0] + boundary23_n[1] * t + boundary23_n[2] * t * t;
}

// x^k for every integer k from Lo to Hi, by repeated multiplication: the
// basic equations take integer powers only, and a table of them costs a
// fraction of a call of pow for each term (to within a few units in the
// last place, far below the formulation's own accuracy).
template <int Lo, int Hi>
class Powers {
public:
    explicit Powers(double x) {
        at(0) = 1.0;
        for (int k = 1; k <= Hi; ++k) at(k) = at(k - 1) * x;
        if constexpr (Lo < 0) {
            const double inverse = 1.0 / x;
            for (int k = -1; k >= Lo; --k) at(k) = at(k + 1) * inverse;
        }
    }
    double operator()(int k) const { return v_[static_cast<std::size_t>(k - Lo)]; }

private:
    double& at(int k) { return v_[static_cast<std::size_t>(k - Lo)]; }
    std::array<double, static_cast<std::size_t>(Hi - Lo + 1)> v_{};
};

// h = R T tau dgamma/dtau.
double region1_enthalpy(double t, double p) {
    const double pi = p / 16.53;
    const double tau = 1386.0 / t;
    const Powers<0, 32> a(7.1 - pi);        // the terms' i
    const Powers<-42, 16> b(tau - 1.222);  // their j - 1
    double gamma_tau = 0.0;
    for (const Term& term : region1_terms) {
        if (term.j == 0) continue;
        gamma_tau += term.n * a(term.i) * term.j * b(term.j - 1);
    }
    return R * t * tau * gamma_tau;
}

// h = R T tau (dgamma0/dtau + dgammar/dtau).
double region2_enthalpy(double t, double p) {
    const double pi = p;
    const double tau = 540.0 / t;
    const Powers<-6, 2> ideal(tau);          // the ideal-gas terms' j - 1
    const Powers<0, 24> a(pi);               // the residual terms' i
    const Powers<0, 57> b(tau - 0.5);        // and their j - 1
    double gamma_tau = 0.0;
    for (const Term& term : region2_ideal_terms) {
        if (term.j == 0) continue;
        gamma_tau += term.n * term.j * ideal(term.j - 1);
    }
    for (const Term& term : region2_residual_terms) {
        if (term.j == 0) continue;
        gamma_tau += term.n * a(term.i) * term.j * b(term.j - 1);
    }
    return R * t * tau * gamma_tau;
}

// Region 3 at one density and temperature, with the slope of its isotherm.
struct Dense {
    double p;        // MPa
    double h;        // kJ/kg
    double dp_drho;  // MPa per kg/m3
};

// p = rho R T delta dphi/ddelta, h = R T (tau dphi/dtau + delta dphi/ddelta),
// dp/drho = R T (2 delta dphi/ddelta + delta^2 d2phi/ddelta2); R T rho is in
// kPa, hence the factor 1/1000 for MPa.
Dense region3(double rho, double t) {
    const double delta = rho / critical_density_kg_m3;
    const double tau = critical_temperature_k / t;
    std::array<double, region3_max_i + 1> delta_pow{};
    std::array<double, region3_max_j + 1> tau_pow{};
    delta_pow[0] = 1.0;
    tau_pow[0] = 1.0;
    for (std::size_t k = 1; k < delta_pow.size(); ++k) delta_pow[k] = delta_pow[k - 1] * delta;
    for (std::size_t k = 1; k < tau_pow.size(); ++k) tau_pow[k] = tau_pow[k - 1] * tau;

    double phi_delta = region3_log_n / delta;
    double phi_delta_delta = -region3_log_n / (delta * delta);
    double phi_tau = 0.0;
    for (const Term& term : region3_terms) {
        const auto i = static_cast<std::size_t>(term.i);
        const auto j = static_cast<std::size_t>(term.j);
        if (i >= 1) phi_delta += term.n * term.i * delta_pow[i - 1] * tau_pow[j];
        if (i >= 2) phi_delta_delta += term.n * term.i * (term.i - 1) * delta_pow[i - 2] * tau_pow[j];
        if (j >= 1) phi_tau += term.n * term.j * delta_pow[i] * tau_pow[j - 1];
    }
    const double rt = R * t;
    return {rho * rt * delta * phi_delta / 1000.0, rt * (tau * phi_tau + delta * phi_delta),
            rt * (2.0 * delta * phi_delta + delta * delta * phi_delta_delta) / 1000.0};
}

enum class Branch { liquid, vapour };

// The density of the liquid or the vapour branch of region 3's isotherm t
// where its pressure is p (t between 623.15 K and the critical point), or NaN.
//
// Below the critical point an isotherm of region 3 rises from the vapour side
// to a maximum (the vapour's spinodal), falls through the critical density to
// a minimum (the liquid's spinodal) and rises again; 50 and 700 kg/m3 lie
// beyond both branches' saturated states. A branch is searched between its
// outer end and the critical density: halving the interval finds a density on
// the branch (the pressure rising) whose pressure lies on the other side of p
// from the outer end's; between those two the pressure rises monotonically
// through p, and a Newton iteration kept inside the bracket (bisecting where a
// step would leave it) finds the root. Every loop is bounded; a bracket that
// cannot be formed, as when t is too near the critical point, gives NaN.
double saturated_density(double t, double p, Branch branch) {
    const double side = branch == Branch::liquid ? 1.0 : -1.0;
    double outer = branch == Branch::liquid ? 700.0 : 50.0;
    double inner = critical_density_kg_m3;

    const Dense at_outer = region3(outer, t);
    if (!(at_outer.dp_drho > 0.0 && (at_outer.p - p) * side > 0.0)) return nan;
    if (!(region3(inner, t).dp_drho < 0.0)) return nan;

    double beyond = nan;  // on the branch, its pressure on the other side of p
    for (int k = 0; k < 200 && std::abs(outer - inner) > 1e-12 * critical_density_kg_m3; ++k) {
        const double mid = (inner + outer) / 2.0;
        const Dense at_mid = region3(mid, t);
        if (!(at_mid.dp_drho > 0.0)) {
            inner = mid;
        } else if ((at_mid.p - p) * side < 0.0) {
            beyond = mid;
            break;
        } else {
            outer = mid;
        }
    }
    if (std::isnan(beyond)) return nan;

    // Pressure below p at lo and above p at hi.
    double lo = branch == Branch::liquid ? beyond : outer;
    double hi = branch == Branch::liquid ? outer : beyond;
    double rho = (lo + hi) / 2.0;
    for (int k = 0; k < 100; ++k) {
        const Dense at = region3(rho, t);
        const double excess = at.p - p;
        if (excess == 0.0) return rho;
        if (excess < 0.0)
            lo = rho;
        else
            hi = rho;
        double next = rho - excess / at.dp_drho;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2.0;
        if (std::abs(next - rho) <= 1e-12 * rho) return next;
        rho = next;
    }
    return nan;
}

Result<Saturation> fail_saturation(Fault fault) { return {Saturation{}, fault}; }
Result<double> fail(Fault fault) { return {nan, fault}; }

Fault temperature_fault(double t) {
    if (std::isnan(t)) return Fault::not_a_number;
    if (t < triple_point_temperature_k * (1.0 - line_slack)) return Fault::below_triple_point;
    if (t >= critical_temperature_k) return Fault::near_critical_point;
    return Fault::none;
}

Fault pressure_fault(double p) {
    if (std::isnan(p)) return Fault::not_a_number;
    if (p < pressure_on_saturation_line(triple_point_temperature_k) * (1.0 - line_slack))
        return Fault::below_triple_point;
    if (p >= critical_pressure_mpa) return Fault::near_critical_point;
    return Fault::none;
}

// Both phases at a point (t, p) of the saturation line.
Result<Saturation> both_phases(double t, double p) {
    Saturation s;
    s.temperature_k = t;
    s.pressure_mpa = p;
    if (t <= region3_from_k) {
        s.liquid_enthalpy_kj_kg = region1_enthalpy(t, p);
        s.vapour_enthalpy_kj_kg = region2_enthalpy(t, p);
        return {s, Fault::none};
    }
    const double rho_liquid = saturated_density(t, p, Branch::liquid);
    const double rho_vapour = saturated_density(t, p, Branch::vapour);
    if (!(rho_liquid > rho_vapour)) return fail_saturation(Fault::near_critical_point);
    s.liquid_enthalpy_kj_kg = region3(rho_liquid, t).h;
    s.vapour_enthalpy_kj_kg = region3(rho_vapour, t).h;
    return {s, Fault::none};
}

}  // namespace

std::string_view describe(Fault fault) noexcept {
    switch (fault) {
        case Fault::none:
            return "within the steam tables";
        case Fault::not_a_number:
            return "not a number";
        case Fault::below_triple_point:
            return "below the triple point of water (273.16 K)";
        case Fault::near_critical_point:
            return "at, above or too near the critical point of water (647.096 K, 22.064 MPa)";
        case Fault::outside_region:
            return "outside the range of the steam-table equation for that phase";
    }
    return "unknown";
}

Result<double> saturation_pressure_mpa(double temperature_k) {
    if (const Fault f = temperature_fault(temperature_k); f != Fault::none) return fail(f);
    return {pressure_on_saturation_line(temperature_k), Fault::none};
}

Result<double> saturation_temperature_k(double pressure_mpa) {
    if (const Fault f = pressure_fault(pressure_mpa); f != Fault::none) return fail(f);
    return {temperature_on_saturation_line(pressure_mpa), Fault::none};
}

Result<Saturation> saturation_at_temperature(double temperature_k) {
    if (const Fault f = temperature_fault(temperature_k); f != Fault::none) return fail_saturation(f);
    return both_phases(temperature_k, pressure_on_saturation_line(temperature_k));
}

Result<Saturation> saturation_at_pressure(double pressure_mpa) {
    if (const Fault f = pressure_fault(pressure_mpa); f != Fault::none) return fail_saturation(f);
    return both_phases(temperature_on_saturation_line(pressure_mpa), pressure_mpa);
}

Result<double> liquid_enthalpy_kj_kg(double temperature_k, double pressure_mpa) {
    const double t = temperature_k;
    const double p = pressure_mpa;
    if (std::isnan(t) || std::isnan(p)) return fail(Fault::not_a_number);
    if (!(t >= lowest_k && t <= region3_from_k && p <= highest_mpa &&
          p >= pressure_on_saturation_line(t) * (1.0 - line_slack)))
        return fail(Fault::outside_region);
    return {region1_enthalpy(t, p), Fault::none};
}

Result<double> vapour_enthalpy_kj_kg(double temperature_k, double pressure_mpa) {
    const double t = temperature_k;
    const double p = pressure_mpa;
    if (std::isnan(t) || std::isnan(p)) return fail(Fault::not_a_number);
    if (!(t >= lowest_k && t <= region2_to_k && p > 0.0 && p <= highest_mpa))
        return fail(Fault::outside_region);
    if (t <= region3_from_k && p > pressure_on_saturation_line(t) * (1.0 + line_slack))
        return fail(Fault::outside_region);
    if (t > region3_from_k && t <= region23_to_k && p > boundary23_pressure(t))
        return fail(Fault::outside_region);
    return {region2_enthalpy(t, p), Fault::none};
}

Result<DenseFluid> dense_fluid(double density_kg_m3, double temperature_k) {
    const double rho = density_kg_m3;
    const double t = temperature_k;
    const Result<DenseFluid> refused{DenseFluid{}, Fault::outside_region};
    if (std::isnan(rho) || std::isnan(t)) return {DenseFluid{}, Fault::not_a_number};
    if (!(t >= region3_from_k && t <= region23_to_k && rho > 0.0 && std::isfinite(rho))) return refused;
    const Dense state = region3(rho, t);
    if (!(state.p >= boundary23_pressure(t) * (1.0 - line_slack) && state.p <= highest_mpa &&
          state.dp_drho > 0.0))
        return refused;
    return {DenseFluid{state.p, state.h}, Fault::none};
}

}  // namespace halmor::steam
