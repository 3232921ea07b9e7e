// Spacecraft clocks of type 1, read from the kernel pool (SCLK kernels):
// partitions, fields with moduli and offsets, and the coefficient table that
// maps encoded clock ticks to a parallel time system (TDB or TDT), piecewise
// linearly.
//
// Encoded clock ("ticks") counts from the start of the first partition across
// all partitions: a reading in partition p is
//   (lengths of partitions 1..p-1) + (reading - start of partition p),
// with the partition bounds rounded to whole ticks as the toolkit rounds
// them. The clock's last tick is the sum of the partitions' lengths, each
// rounded to whole ticks; encoded ticks run from the first coefficient record
// to it.
//
// Errors (signalled through errors.h; the outputs are then left unchanged):
//   SPICE(KERNELVARNOTFOUND)  a required SCLK_/SCLK01_ variable is missing
//   SPICE(NOTSUPPORTED)       clock type other than 1
//   SPICE(INVALIDSCLKKERNEL)  fields, partitions or coefficients that do not
//                             make a clock
//   SPICE(INVALIDSIZE)        as many moduli or offsets as fields
//   SPICE(TOOMANYPARTS)       more than 9999 partitions
//   SPICE(VALUEOUTOFRANGE)    encoded ticks before the first coefficient
//                             record or past the last tick; an epoch before
//                             the first record or past the last tick
//   SPICE(INVALIDSCLKSTRING), SPICE(BADPARTNUMBER), SPICE(NOTINPART),
//   SPICE(NOPARTITION)        scencd_c string errors, as the toolkit names them
// A TDT clock also needs the leapseconds kernel (its errors are time_scales').
#pragma once

#include <string>
#include <vector>

namespace spice {

struct Sclk1 {
  int sc = 0;
  int timeSystem = 1;              // 1 TDB, 2 TDT
  std::vector<double> moduli;      // per field
  std::vector<double> offsets;     // per field
  std::vector<double> unit;        // ticks per count of each field
  int outputDelim = 1;
  std::vector<double> partStart, partEnd;  // readings, per partition, rounded to whole ticks
  std::vector<double> partBase;    // encoded ticks at the start of each partition
  double totalTicks = 0;           // the clock's last tick (partition lengths rounded)
  std::vector<double> coefTicks, coefPar, coefRate;  // the coefficient triples
  double ticksPerMostSignificant = 1;
};

// The clock of spacecraft `sc` from the pool (cached until the pool changes),
// or null after signalling the error.
const Sclk1* sclkFor(int sc);

// Encoded ticks -> ET, ET -> continuous encoded ticks, clock string -> ticks.
// False after signalling an error. A clock string is "[p/]f1[.f2...]": the
// fields cut at . : - , or blanks (two delimiters with nothing between them
// delimit a zero count), each a number of the toolkit's form, at least its
// offset; the fields are read before the partition number p (whose fraction
// is dropped), so a bad field is reported first.
bool sclkTicksToEt(int sc, double ticks, double* et);
bool sclkEtToTicks(int sc, double et, double* ticks);
bool sclkEncode(int sc, const std::string& text, double* ticks);

}  // namespace spice
