// The program's version, build number, release date and web address, shown
// by the about box and compared by the update check.
#pragma once

#define MT_VERSION "4.1.1"
#define MT_BUILD_NUMBER 58
#define MT_RELEASE_DATE "10/01/2024"
#define MT_WEB_ADDRESS "https://morlatessix.org"
