// The image-name form of a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scene/scene_at_time.h"

namespace {

TEST(ImageNameToTime, Conversions) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Characters 13-23: year, day of year, hour, minute, second.
  const Case cases[] = {
      {"FC21A00123456151231012340F1.IMG", "2015-123T10:12:34"},
      {"FC21A00123456150010503090", "2015-1T5:3:9"},   // no zero padding
      {"FC21A00123456151231012340", "2015-123T10:12:34"},  // 24 and more characters
      {"FC21A0012345615123101234", "2015-123T10:12:34"},   // exactly 24
      {"FC21A001234561512310123", "FC21A001234561512310123"},   // 23: left alone
      {"FC21A0012345615123101X34", "FC21A0012345615123101X34"},  // a non-digit
      {"fC21A0012345615123101234", "fC21A0012345615123101234"},  // case matters
      {"Fc21A0012345615123101234", "Fc21A0012345615123101234"},
      {"2015-123T10:12:34", "2015-123T10:12:34"},
      {"FC", "FC"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The name alone in a buffer of its own length: never written past.
    std::string buffer(c.in);
    buffer.push_back('\0');
    buffer += "GUARD";
    EXPECT_EQ(imageNameToTime(&buffer[0]), strcmp(c.in, c.out) != 0) << c.in;
    EXPECT_STREQ(buffer.c_str(), c.out);
    EXPECT_EQ(buffer.substr(strlen(c.in) + 1), "GUARD") << c.in;
  }
}

}  // namespace
