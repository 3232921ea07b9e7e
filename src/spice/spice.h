// The calls of the SPICE toolkit that morlaTessix makes, with the toolkit's C
// names, argument orders and meanings, implemented by this folder from the
// toolkit's documented behaviour. Plain C types: double for the toolkit's
// double precision type, int for its integer and boolean types.
//
// Error model (as the toolkit's): a failing call signals an error, sets the
// failure flag (failed_c) and, under the REPORT action, writes the message to
// the error device; under RETURN/REPORT later calls return at once while the
// flag is set, until reset_c.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// ---- Kernels ---------------------------------------------------------------
void furnsh_c(const char* file);
void unload_c(const char* file);

// ---- Errors ----------------------------------------------------------------
void erract_c(const char* op, int actlen, char* action);
void errdev_c(const char* op, int devlen, char* device);
void errprt_c(const char* op, int lislen, char* list);
int failed_c(void);
void getmsg_c(const char* option, int msglen, char* msg);
void reset_c(void);

// ---- Time ------------------------------------------------------------------
void str2et_c(const char* str, double* et);
void et2utc_c(double et, const char* format, int prec, int utclen, char* utcstr);
void timout_c(double et, const char* pictur, int outlen, char* output);

// ---- Positions and frames --------------------------------------------------
void spkpos_c(const char* targ, double et, const char* ref, const char* abcorr,
              const char* obs, double ptarg[3], double* lt);
void pxform_c(const char* from, const char* to, double et, double rotate[3][3]);
void m2eul_c(const double r[3][3], int axis3, int axis2, int axis1,
             double* angle3, double* angle2, double* angle1);

// ---- Version ---------------------------------------------------------------
const char* tkvrsn_c(const char* item);

// ---- Spacecraft clocks and pointing ----------------------------------------
void sce2c_c(int sc, double et, double* sclkdp);
void sct2e_c(int sc, double sclkdp, double* et);
void scencd_c(int sc, const char* sclkch, double* sclkdp);
void ckgp_c(int inst, double sclkdp, double tol, const char* ref,
            double cmat[3][3], double* clkout, int* found);

// ---- Kernel pool -----------------------------------------------------------
void gdpool_c(const char* name, int start, int room, int* n, double* values, int* found);
void gcpool_c(const char* name, int start, int room, int lenout, int* n, void* cvals, int* found);
void dtpool_c(const char* name, int* found, int* n, char type[1]);

// ---- Frame names and attributes --------------------------------------------
void namfrm_c(const char* frname, int* frcode);
void frmnam_c(int frcode, int frnlen, char* frname);
void frinfo_c(int frcode, int* cent, int* frclss, int* clssid, int* found);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <memory>
#include <string>

// ---- Undoing a load: this program's own addition, not a toolkit call ------
namespace spice {

// Everything loaded at one moment: the table of kernels with their open
// binary files and text assignments. Cheap to take (the files are shared,
// not read again).
class KernelSnapshot {
 public:
  struct Data;
  std::shared_ptr<const Data> data;
};

// The kernels loaded now.
KernelSnapshot saveKernels();
// Puts back exactly what `s` holds: the same files in the same order of
// precedence and the kernel pool they make, whatever was loaded or unloaded
// since. The error state is left as it is. Used to undo a failed load that
// must leave nothing of itself behind (the toolkit's own furnsh_c keeps what
// a failing meta-kernel loaded before the failure).
void restoreKernels(const KernelSnapshot& s);

// Why the last error report could not be written to the error device (a file
// that could not be opened or written, e.g. "No space left on device", or
// one that is not a regular file); "" when it was written, or went to the
// screen or nowhere as the device says.
const std::string& errorReportProblem();

}  // namespace spice
#endif
