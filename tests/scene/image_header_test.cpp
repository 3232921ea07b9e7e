// The size an image file declares, read before decoding: every format the
// toolkit decodes, broken headers, and the checks of a file against the
// texture side and the decoded-size bound (files, pipes and folders made here).
#include "scene/image_header.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/image_headers.h"
#include "support/temp_dir.h"

namespace {

// Passes the string's full size() rather than stopping at a NUL, so headers built with embedded
// zero bytes (the PNG and JPEG cases give an explicit length) reach the parser whole.
imageHeader headerOf(const std::string& bytes, long long* w, long long* h, std::string* why) {
  return imageHeaderSize((const unsigned char*)bytes.data(), bytes.size(), w, h, why);
}

TEST(ImageHeader, EveryFormatGivesTheSizeItDeclares) {
  const struct {
    const char* name;
    std::string bytes;
    // The expected sides are long long because some pass int: 0xFFFFFFFF from the PNG case, and
    // 2147483648 for the BMP height INT_MIN. A negative BMP height (top row first) is expected
    // back as its magnitude, and -2147483648 has no positive int32.
    long long w, h;
  } cases[] = {
      {"png", mt_test::pngDeclaring(60000, 60000), 60000, 60000},
      {"png 2^32-1", mt_test::pngDeclaring(0xFFFFFFFFu, 3), 0xFFFFFFFFLL, 3},
      {"jpeg", mt_test::jpegDeclaring(65535, 7), 65535, 7},
      {"bmp", mt_test::bmpDeclaring(30000, 20000), 30000, 20000},
      {"bmp top first", mt_test::bmpDeclaring(5, -9), 5, 9},
      {"bmp INT_MIN", mt_test::bmpDeclaring(5, (int32_t)0x80000000u), 5, 2147483648LL},
      {"pnm", mt_test::pnmDeclaring(123456, 7), 123456, 7},
      {"pnm P1", "P1 3 2\n0 1 0\n1 0 1\n", 3, 2},
      // As the decoder reads it: a comment ends at its line's end only, and a
      // line ends after 1023 characters (the rest is read as the next one).
      {"pnm, CR in a comment", "P2\n# a\r5\n7 9\n255\n", 7, 9},
      {"pnm, long comment", "P6\n#" + std::string(1022, 'x') + "40000 40000\n255\n", 40000, 40000},
      {"pnm, letters and zeros", "P5 w=0 x4 y5\n255\n", 4, 5},
  };
  for (const auto& c : cases) {
    long long w = 0, h = 0;
    std::string why;
    // ASSERT stops this case before the size checks when the parser refuses it, and prints the
    // parser's reason.
    ASSERT_EQ(headerOf(c.bytes, &w, &h, &why), imageHeader::Size) << c.name << ": " << why;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    // Every prefix of the header asks for more rather than guessing.
    for (size_t n = 0; n + 1 < c.bytes.size() && n < 20; ++n) {
      // Only prefixes of at most 20 bytes are tried, and never the whole string. Each prefix must
      // give NeedMore, or Size once the sides are already in, but never Bad or Unknown. That way a
      // header read from a short first chunk is not refused. w, h and why are reused here after
      // their checks.
      const imageHeader partial = imageHeaderSize((const unsigned char*)c.bytes.data(), n, &w, &h, &why);
      EXPECT_TRUE(partial == imageHeader::NeedMore || partial == imageHeader::Size) << c.name << " " << n;
    }
  }
}

// A BMP declaring 8 x 6 pixels with `bytes` written over its header at `at`.
std::string bmpWith(size_t at, const std::string& bytes) {
  // Starts from a valid 8 x 6 BMP. replace() with bytes.size() as the count overwrites in place
  // and keeps the file length. The offsets used below (14, 28, 30, 46) are those of the standard
  // BMP information header.
  std::string bmp = mt_test::bmpDeclaring(8, 6);
  return bmp.replace(at, bytes.size(), bytes);
}

TEST(ImageHeader, BrokenAndUnknownHeadersSayWhy) {
  const struct {
    const char* name;
    std::string bytes;
    // The expected result. NeedMore and Unknown cases carry an empty reason that is not compared.
    imageHeader result;
    const char* why;
  } cases[] = {
      {"text", "this is no picture", imageHeader::Unknown, ""},
      {"xpm", "/* XPM */\nstatic char* x[] = {\"1 1 1 1\"};", imageHeader::Unknown, ""},
      {"png without IHDR", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDX\0\0\0\1\0\0\0\1", 24),
       imageHeader::Bad, "the PNG file has no IHDR header"},
      {"png of width 0", mt_test::pngDeclaring(0, 5), imageHeader::Bad, "the image header declares no pixels"},
      {"jpeg without frame", std::string("\xFF\xD8\xFF\xDA\x00\x08", 6), imageHeader::Bad,
       "the JPEG file has no frame header before its data"},
      {"jpeg length 0", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), imageHeader::Bad,
       "the JPEG file has a segment of a broken length"},
      {"jpeg, long metadata", std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6) + std::string(100, 'x'),
       imageHeader::NeedMore, ""},
      {"bmp info 8", bmpWith(14, "\x08\0\0\0"), imageHeader::Bad,
       "the BMP file has a broken information header"},
      {"bmp info past every header", bmpWith(14, "\x0b\x49\x48\x44"), imageHeader::Bad,
       "the BMP file has a broken information header"},
      {"bmp depth 0xffff", bmpWith(28, "\xff\xff"), imageHeader::Bad, "the BMP file has a broken depth"},
      {"bmp compression 9", bmpWith(30, "\x09"), imageHeader::Bad, "the BMP file has an unknown compression"},
      {"bmp 2^32-1 colours", bmpWith(46, "\xff\xff\xff\xff"), imageHeader::Bad,
       "the BMP file declares more than 256 colours"},
      {"gif", mt_test::gifDeclaring(2, 2), imageHeader::Bad,
       "GIF images are not read (a damaged one could crash the program): convert it to PNG"},
      {"pnm without size", "P6\nxx\n", imageHeader::NeedMore, ""},
      {"pnm P66", "P66\n6\n" + std::string(100, '8') + "\n", imageHeader::Bad,
       "the PNM file has a broken format number"},
      {"pnm, 30 digits", "P5 " + std::string(30, '9') + " 1\n", imageHeader::Bad,
       "the PNM file declares a size beyond any image"},
  };
  for (const auto& c : cases) {
    long long w = 0, h = 0;
    std::string why;
    EXPECT_EQ(headerOf(c.bytes, &w, &h, &why), c.result) << c.name;
    // The reason text is checked only for Bad. Unknown and NeedMore give no message worth
    // comparing.
    if (c.result == imageHeader::Bad) {
      EXPECT_EQ(why, c.why) << c.name;
    }
  }
}

TEST(ImageHeader, FilesAreCheckedAgainstTheTextureAndTheMemoryBound) {
  mt_test::tempDir dir("image-header");
  const unsigned char grey[6] = {0, 50, 100, 150, 200, 250};
  // Writes a real 3 x 2 one-channel PNG with a row stride of 3 bytes from the six grey values, so
  // one file goes through the whole check and is accepted.
  ASSERT_TRUE(stbi_write_png((dir / "small.png").c_str(), 3, 2, 1, grey, 3));
  ASSERT_TRUE(dir.write("huge.png", mt_test::pngDeclaring(60000, 60000)));
  ASSERT_TRUE(dir.write("wide.png", mt_test::pngDeclaring(20000, 20000)));
  // 20 bytes are the 8-byte signature, the 8 bytes of IHDR length and type, and the 4-byte width.
  // The file stops before the height, inside the header.
  ASSERT_TRUE(dir.write("cut.png", mt_test::pngDeclaring(64, 64).substr(0, 20)));
  ASSERT_TRUE(dir.write("junk.png", "this is no picture"));
  // A named pipe that nothing writes to. Opening it for reading would block, so the check must
  // refuse it without waiting.
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  ASSERT_TRUE(dir.makeDir("folder.png"));
  const struct {
    const char* name;
    // The largest texture side. The cases show 0 as no side limit: the 3 x 2 file passes with it,
    // and only the memory bound still applies.
    int maxSide;
    const char* why;  // after "<path>: "; null: accepted
  } cases[] = {
      {"small.png", 0, nullptr},
      {"small.png", 2, "the image of 3 x 2 pixels is larger than the 2 pixels a side a texture holds"},
      {"huge.png", 16384,
       "the image of 60000 x 60000 pixels is larger than the 16384 pixels a side a texture holds"},
      {"wide.png", 0,
       "the image of 20000 x 20000 pixels is larger than the 268435456 pixels (1 GB decoded) an "
       "image may hold"},
      {"cut.png", 0, "the file ends inside its image header"},
      {"junk.png", 0, "unknown image format"},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    std::string why;
    // checkImageFile returns true exactly when no reason is expected.
    EXPECT_EQ(checkImageFile((dir / c.name).c_str(), c.maxSide, &w, &h, &why), c.why == nullptr)
        << c.name;
    // Accepted files must leave why empty. Refused ones put the bare path and ": " before the
    // message.
    EXPECT_EQ(why, c.why ? dir / c.name + ": " + c.why : "") << c.name;
    if (!c.why) {
      // The sides are compared only for the accepted file, which must report the 3 x 2 written
      // above.
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(3, 2));
    }
  }
  // A pipe is refused at once (no writer is awaited), and so is a folder.
  std::string why;
  int w = 0, h = 0;
  EXPECT_FALSE(checkImageFile((dir / "pipe.png").c_str(), 0, &w, &h, &why));
  // Unlike the messages above, the pipe and folder messages put the path in double quotes.
  EXPECT_EQ(why, "\"" + dir / "pipe.png" + "\": not a regular file");
  EXPECT_FALSE(checkImageFile((dir / "folder.png").c_str(), 0, &w, &h, &why));
  EXPECT_EQ(why, "\"" + dir / "folder.png" + "\": a folder, not a file");
  // A null path, with a null why, must give false without writing a reason.
  EXPECT_FALSE(checkImageFile(nullptr, 0, &w, &h, nullptr));
}

}  // namespace
