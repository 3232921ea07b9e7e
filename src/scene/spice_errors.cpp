/*
 * Takes toolkit failures to the user. spiceErrorSettings sets where and how the toolkit records
 * errors. spiceReport is polled and does nothing unless a failure is pending. When one is, it
 * prints the long message, builds an alert from it with spiceReportText, clears the failure flag
 * and shows the alert.
 */
#include "scene/spice_errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "scene/scene_hooks.h"
#include "spice/spice.h"

void spiceErrorSettings() {
  char device[] = "spice_errors.txt";
  char parts[] = "ALL";
  char action[] = "REPORT";
  errdev_c("SET", 2048, device);
  errprt_c("SET", 2048, parts);
  erract_c("SET", 2048, action);
}

void spiceLongMessage(char* out, int outSize) {
  if (outSize <= 0) return;
  out[0] = '\0';
  getmsg_c("LONG", outSize, out);
  // The last byte is forced to a terminator so that out stays a string even when getmsg_c fills
  // the whole buffer.
  out[outSize - 1] = '\0';
}

void spiceReportText(const char* message, char* out, size_t outSize) {
  if (outSize == 0) return;
  char text[2048];
  snprintf(text, sizeof text, "%s", message ? message : "");
  size_t len = strlen(text);
  // For a 200-character message, the first blank found from index 80 becomes a line break, then
  // the first blank from index 160.
  for (size_t i = 80; i < 160 && i < len; i++)
    if (text[i] == ' ') {
      text[i] = '\n';
      break;
    }
  for (size_t i = 160; i < 240 && i < len; i++)
    if (text[i] == ' ') {
      text[i] = '\n';
      break;
    }
  // Cutting at 253 leaves 253 characters; with "..." that makes 256, plus the terminator, 257
  // bytes.
  if (len > 253) {
    text[253] = '\0';
    snprintf(out, outSize, "%s...", text);
  } else {
    snprintf(out, outSize, "%s", text);
  }
}

int spiceReport() {
  if (!failed_c()) return 0;
  char message[2048];
  spiceLongMessage(message, sizeof message);
  printf("%s\n", message);
  fflush(stdout);
  char body[300];
  spiceReportText(message, body, sizeof body);
  // The log is named only when it holds the details (a full disk leaves
  // them out).
  const std::string& logProblem = spice::errorReportProblem();
  char where[256];
  if (logProblem.empty())
    snprintf(where, sizeof where, "See 'spice_errors.txt' in the working directory for details.");
  else
    snprintf(where, sizeof where,
             "The details could not be written to 'spice_errors.txt' in the working directory "
             "(%s).",
             logProblem.c_str());
  char alert[768];
  snprintf(alert, sizeof alert,
           "SPICE errors were detected: what they concern was not done, and the program goes "
           "on as it was.\n%s\n\n%s",
           where, body);
  // The reset comes after spiceLongMessage has read the pending message, because it clears that
  // message along with the flag.
  reset_c();
  showAlert(alert);
  return 1;
}
