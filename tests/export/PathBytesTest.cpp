/*
 * Turns file names from raw bytes into QString and back, and checks that the bytes return
 * unchanged even where they are not valid UTF-8, as POSIX names need not be.
 */
#include <gtest/gtest.h>

#include "export/PathBytes.h"
#include "support/QtPrinting.h"

namespace {

TEST(PathBytes, EveryNameSurvivesAsItsBytesAndValidTextReadsAsText) {
  const struct {
    const char* Name;
    std::string Bytes;
    bool Text;  // valid UTF-8
  } Cases[] = {
      {"ASCII", "out.png", true},
      {"two-byte letters", "caf\xc3\xa9/\xc3\x9f.vur", true},
      {"three and four bytes", "\xe6\x97\xa5\xf0\x9f\x8e\xa8", true},
      {"Latin-1", "latin\xe9.vur", false},
      {"a sequence cut short", "\xe2\x82", false},
      {"an overlong slash",
       "a\xc0\xaf"
       "b",
       false},
      {"an encoded surrogate", "\xed\xa0\x80", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
      {"a stray continuation byte", "\x80x", false},
      {"every high byte", std::string("\xff\xfe\xfd\xc1"), false},
  };
  for (const auto& C : Cases) {
    const QString Path = PathFromBytes(C.Bytes);
    EXPECT_EQ(PathBytes(Path), C.Bytes) << C.Name;
    if (C.Text) {
      // A round trip alone would accept any reversible encoding, so valid UTF-8 is also compared
      // with Qt's own decoding.
      EXPECT_EQ(Path, QString::fromUtf8(C.Bytes.data(), C.Bytes.size())) << C.Name;
    }
  }
  EXPECT_EQ(PathBytes(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.vur")),
            "\xe6\x97\xa5\xe6\x9c\xac.vur")
      << "text from anywhere";
}

}  // namespace
