// The update equations of the field steps, one node at a time, written once for every
// place that applies them: the plain lines, the cut and metal lines with their edge
// factors, the top line under the wall, the axis, column 1 at the left open end and column
// NZ at the right one. Each takes single values or vectors of floats (V a float or a
// vector of floats whose lanes are lines) and gives the new value of the node; the
// arithmetic is the same element by element, so every caller gets the same bits.
//
// f is the step factor with the edge factor of the node folded in (s*FACH or s*FACE, with
// s = 1 in vacuum exactly the factor of the time step record; w*FACH with w = 2 in a cell
// cut by a diagonal). The values of the line above are marked u, those of the line below
// b, those of the next column x (or r for the monopole's Er) and of the column before l.
//
// Where an end column sums the terms of an equation in another order, that order is kept
// as a named variant beside the equation: the last bit of a sum depends on it.
#pragma once
#include <bit>
#include <cstdint>

// The equations take vectors of floats as well: they are passed and returned only between
// always inlined routines, so no call with a vector argument remains whose convention
// would depend on the instruction set.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Bitwise select: a where mask is all ones, b where it is 0. Keeps the value of a skipped
// (metal) node bit for bit and lets the compiler vectorise the loop without branches.
[[gnu::always_inline]] inline float sel(std::uint32_t mask, float a, float b) {
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) |
                              (std::bit_cast<std::uint32_t>(b) & ~mask));
}

// ------------------------------------------------------------------ monopole (Er, Ez, Hphi)

// Faraday on the dual cell around Hphi(i, j):  mu0 dHphi/dt = dEz/dr - dEr/dz,
//   Hphi -= w*FACH*((Ez(i) - Ez(i+1))*DDZ/gdr(i) + Er(j+1) - Er(j)).
template <class V, class F>
[[gnu::always_inline]] inline V hp0_upd(V h, F f, V ex1, V z, V zu, V rr, V r) {
  return h - f * ((z - zu) * ex1 + rr - r);
}
// Ampere around Er(i, j):  eps0 dEr/dt = -dHphi/dz,  Er += s1*FACE*(Hphi(j-1) - Hphi(j)).
template <class V, class F> [[gnu::always_inline]] inline V er0_upd(V e, F f, V hl, V h) {
  return e + f * (hl - h);
}
// Ampere through the ring cell of Ez(i, j):  eps0 dEz/dt = (1/r) d(r Hphi)/dr,
//   Ez += s3*FACE*ex4*(ex5*Hphi(i) - ex6*Hphi(i-1)).
template <class V, class F>
[[gnu::always_inline]] inline V ez0_upd(V e, F f, V ex4, V ex5, V h, V ex6, V hb) {
  return e + f * ex4 * (ex5 * h - ex6 * hb);
}
// Ez on the axis: the flux of Hphi around the disc of radius gdr(1)/2,
//   Ez += 4*FACE*ex1(1)*Hphi(1).
[[gnu::always_inline]] inline float ez0_axis(float e, float f, float ex1, float h) {
  return e + 4.0f * f * ex1 * h;
}
// The beam current c*q (q the line density, 1/m for 1 C) through the cell of Ez:
//   Ez -= a*q*ex1/(FACQ*x), with a = 4, x = gdr(1) on the axis and a = 0.5, x = gr(i) on
//   a ring.
[[gnu::always_inline]] inline float ez0_beam(float e, float a, float q, float ex1, float facq, float x) {
  return e - a * q * ex1 / (facq * x);
}

// ------------------------------------------------------------------ dipole (six components)

//   Faraday, mu0 dH/dt = -curl E for the mode m = 1: the new Hr, Hz (ring cell,
//   f2 = 2*s*FACH) and Hphi of line i.
template <class V, class F> [[gnu::always_inline]] inline V hr_upd(V h, F f, V p, V px, V cx2, V z) {
  return h - f * ((p - px) - cx2 * z);
}
template <class V, class F>
[[gnu::always_inline]] inline V hz_upd(V h, F f2, V cx3, V cx5, V pu, V cx6, V p, V r) {
  return h - f2 * cx3 * (cx5 * pu - cx6 * p + r);
}
//   the same at the right open end (column NZ), which sums the Er term second.
[[gnu::always_inline]] inline float hz_upd_end(float h, float f2, float cx3, float cx5, float pu, float cx6,
                                               float p, float r) {
  return h - f2 * cx3 * (cx5 * pu + r - cx6 * p);
}
template <class V, class F>
[[gnu::always_inline]] inline V hp_upd(V h, F f, V cx1, V z, V zu, V rx, V r) {
  return h - f * (cx1 * (z - zu) + rx - r);
}
//   the Hz of the disc around the axis:
[[gnu::always_inline]] inline float hz_axis(float h, float f, float cx1, float r, float pu) {
  return h - 2.0f * f * cx1 * (r + pu);
}
//   Ampere, eps0 dE/dt = curl H - J: the new Er, Ephi and Ez of line i.
template <class V, class F> [[gnu::always_inline]] inline V er_upd(V e, F f, V pl, V p, V dx2, V z) {
  return e + f * (pl - p + dx2 * z);
}
template <class V, class F>
[[gnu::always_inline]] inline V ep_upd(V e, F f, V dx3, V zb, V z, V r, V rl) {
  return e + f * (dx3 * (zb - z) + r - rl);
}
template <class V, class F>
[[gnu::always_inline]] inline V ez_upd(V e, F f, V dx4, V dx5, V p, V r, V dx6, V pb) {
  return e + f * dx4 * (dx5 * p - r - dx6 * pb);
}
//   the same in column 1 at the left open end, which sums the Hr term last.
[[gnu::always_inline]] inline float ez_upd_col1(float e, float f, float dx4, float dx5, float p, float r,
                                                float dx6, float pb) {
  return e + f * dx4 * (dx5 * p - dx6 * pb - r);
}
//   the beam, a ring of line density q (1/m for 1 C) with the dipole distribution, through
//   the cell of Ez on the drive ring: Ez -= q*dx1/(FACQ*gr(IRDRIVE)).
[[gnu::always_inline]] inline float ez_beam(float e, float q, float dx1, float den) {
  return e - q * dx1 / den;
}
//   Ephi on the axis (no Hz below it, the disc's Hz at the axis node):
[[gnu::always_inline]] inline float ep_axis(float e, float f, float r, float rl, float dx2, float z) {
  return e + f * (r - rl - dx2 * z);
}
//   the same in column 1, where Hr of the column before is the ghost's and is taken last.
[[gnu::always_inline]] inline float ep_axis_col1(float e, float f, float r, float rl, float dx2, float z) {
  return e + f * (r - dx2 * z - rl);
}
