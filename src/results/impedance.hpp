// Impedance and loss-factor spectra of a wake: the windowed discrete Fourier sum at 624
// frequencies, written as plot frames and, with LSVF, as blocks of the table file.
#pragma once
#include <string>

#include "run/arrays.hpp"

// The spectra of a wake. The values are those of the kind code of the plot labels.
enum spectrum_kind {
  SPEC_AZIMUTHAL = 1,        // impedance of the azimuthal wake (its sign reversed)
  SPEC_TRANSVERSE = 2,       // impedance of the transverse wake
  SPEC_LONGITUDINAL = 3,     // impedance of the longitudinal wake
  SPEC_LONGITUDINAL_LOG = 4, // impedance of the longitudinal wake with the logarithmic term
  SPEC_LOSS = 5,             // loss spectrum of the longitudinal wake and its loss factor
  SPEC_LOSS_LOG = 6,         // the same with the logarithmic term
};

// Two frames (three for the impedances with LINTZ) on the plot file; a wake too short to
// hold the bunch centre gives a skip record on the report instead.
void zplot(const fix1<std::string, 10> &TITLE, const arr1<float> &W, int NN, spectrum_kind KIND,
           float CUTOFF, float FACTOR);
// Modified Bessel function I0 (polynomial approximations of Abramowitz and Stegun);
// values beyond the float range are limited to 3.4028235E+38.
float bessi0(float X);
