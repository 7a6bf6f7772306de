"""Saturated water and steam from python3-iapws, the reference the steam
tables are checked against, printed one point a line:

    pressure P T h_l h_v      at a pressure P (MPa): T_sat (K), h_l, h_v (kJ/kg)
    temperature T P h_l h_v   at a temperature T (K): p_sat (MPa), h_l, h_v

Numbers are printed with repr(), which reads back to the same double.
At a temperature, p_sat is the saturation-line equation's (iapws gives it
for a two-phase state) and h_l and h_v are taken at that pressure: above
623.15 K, iapws gives the saturated phases at a temperature at the densities
of the approximate backward equations v(p, T) (off by up to 0.4 % in h near
the critical point), but at a pressure it solves region 3's basic equation
for the density, as the steam tables do.
Exits with 77 (skipped) when the iapws module cannot be imported.
"""
import sys

try:
    from iapws import IAPWS97
except ImportError as error:
    print("python3-iapws is not importable (%s): install the Debian package "
          "python3-iapws" % error, file=sys.stderr)
    sys.exit(77)

# Separation pressures from 0.01 to 200 bar, evenly spaced in log p, with
# one atmosphere and the pressures on each side of 165.29 bar (623.15 K,
# where the liquid and the vapour pass to region 3).
bars = [0.01 * 20000.0 ** (k / 39.0) for k in range(40)]
bars += [1.01325, 150.0, 165.0, 165.5, 180.0, 190.0, 195.0, 199.0]

# Temperatures from 1 to 370 C, with more of them above 300 C and on each
# side of 350 C (623.15 K).
celsius = [1.0, 5.0] + [10.0 * k for k in range(1, 30)]
celsius += [305.0, 315.0, 325.0, 335.0, 345.0, 349.9, 350.1, 355.0, 360.0,
            362.5, 365.0, 367.5, 368.0, 369.0, 370.0]

for bar in bars:
    p = bar / 10.0
    liquid = IAPWS97(P=p, x=0)
    vapour = IAPWS97(P=p, x=1)
    print("pressure", repr(p), repr(liquid.T), repr(liquid.h), repr(vapour.h))

for c in celsius:
    t = c + 273.15
    p = IAPWS97(T=t, x=0.5).P
    liquid = IAPWS97(P=p, x=0)
    vapour = IAPWS97(P=p, x=1)
    print("temperature", repr(t), repr(p), repr(liquid.h), repr(vapour.h))
