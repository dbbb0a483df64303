/*
 * Converts file names between raw bytes and QString so that names which are not valid UTF-8
 * survive the round trip. PathFromBytes decodes one sequence at a time and turns each byte that
 * starts none into a lone surrogate; PathBytes turns those surrogates back into single bytes and
 * encodes the rest as UTF-8.
 */
#include "PathBytes.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence for one code point at the start of Bytes, with the
// code point in Code; 0 when the first byte starts none.
int ValidSequence(std::string_view Bytes, char32_t& Code) {
  // Bytes must not be empty, since the first one is read unchecked.
  const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80) {
    Code = Lead;
    return 1;
  }
  int Length = 0;
  char32_t Least = 0;  // the smallest code point of that length: anything below is overlong
  if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Code = Lead & 0x1F, Least = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Code = Lead & 0x0F, Least = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Code = Lead & 0x07, Least = 0x10000;
  } else {
    return 0;
  }
  if (Bytes.size() < static_cast<std::size_t>(Length)) return 0;
  for (int I = 1; I < Length; ++I) {
    if ((Byte(I) & 0xC0) != 0x80) return 0;
    Code = Code << 6 | (Byte(I) & 0x3F);
  }
  const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
  // The bytes C0 80 decode to 0, below the least value 0x80 for two bytes, and are refused;
  // accepting them would bring them back as the single byte 00.
  return Code < Least || Code > 0x10FFFF || Surrogate ? 0 : Length;
}

void AppendUtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | Code >> 6);
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | Code >> 12);
    Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | Code >> 18);
    Out += static_cast<char>(0x80 | (Code >> 12 & 0x3F));
    Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

}  // namespace

QString PathFromBytes(std::string_view Bytes) {
  QString Path;
  while (!Bytes.empty()) {
    char32_t Code = 0;
    int Length = ValidSequence(Bytes, Code);
    if (Length == 0) {
      // The byte FF becomes U+DCFF. Only bytes from 0x80 up get here, as a lower one is a valid
      // sequence by itself, and just one byte is consumed so that decoding resumes at the very
      // next.
      Code = EscapeBase + static_cast<unsigned char>(Bytes.front());
      Length = 1;
    }
    if (QChar::requiresSurrogates(Code)) {
      Path += QChar(QChar::highSurrogate(Code));
      Path += QChar(QChar::lowSurrogate(Code));
    } else {
      Path += QChar(static_cast<char16_t>(Code));
    }
    Bytes.remove_prefix(Length);
  }
  return Path;
}

std::string PathBytes(const QString& Path) {
  std::string Bytes;
  Bytes.reserve(Path.size());
  for (qsizetype I = 0; I < Path.size(); ++I) {
    const char16_t Unit = Path[I].unicode();
    const bool High = QChar::isHighSurrogate(Unit);
    // Pairs are tested before escapes because the low half of a real pair can lie in the escape
    // range: U+1F480 is D83D DC80, and its second unit must not become the byte 80.
    if (High && I + 1 < Path.size() && QChar::isLowSurrogate(Path[I + 1].unicode())) {
      AppendUtf8(Bytes, QChar::surrogateToUcs4(Unit, Path[++I].unicode()));
    } else if (Unit >= EscapeBase + 0x80 && Unit <= EscapeBase + 0xFF) {
      Bytes += static_cast<char>(Unit - EscapeBase);
    } else {
      AppendUtf8(Bytes, Unit);
    }
  }
  return Bytes;
}
