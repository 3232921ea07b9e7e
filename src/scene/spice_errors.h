// How the program hears about SPICE toolkit failures.
//
// The toolkit is set to record an error and go on (REPORT), writing every
// message in full to "spice_errors.txt" in the working directory; the program
// polls the failure flag and shows the pending message in an alert. After the
// alert the failure flag is reset, so one bad request (a mistyped time, a time
// outside the kernels' coverage) does not spoil every later computation.
#pragma once

#include <cstddef>

// errdev "spice_errors.txt", errprt "ALL", erract "REPORT". Made before any
// kernel is loaded, so that a bad kernel reaches the alert instead of ending
// the process.
void spiceErrorSettings();

// When the toolkit has a pending failure: prints its long message, shows it in
// the alert "SPICE errors were detected: what they concern was not done, and
// the program goes on as it was." with where the details are ("See
// 'spice_errors.txt' in the working directory for details.", or, when the
// toolkit could not write them there, "The details could not be written to
// 'spice_errors.txt' in the working directory (<reason>).") and the message
// (line breaks added, cut to 253 characters and "..." appended), and resets
// the failure flag. Returns 1 when a
// failure was shown, 0 when there was none.
int spiceReport();

// The alert text body of spiceReport for a toolkit message: the first blank at
// a position from 80 to 159 and the first blank from 160 to 239 become line
// breaks; a text longer than 253 characters is cut after its 253rd character
// and "..." appended. out holds at least 257 characters.
void spiceReportText(const char* message, char* out, size_t outSize);

// The toolkit's pending long message (empty when none), into out.
void spiceLongMessage(char* out, int outSize);
