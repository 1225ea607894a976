/*
 * Tests the skin reader against the carried catalogue. Every carried skin must read and then write
 * back byte-identical, and skin 10 is mutated in many ways to check the status each fault yields.
 * The helpers edit little-endian fields and walk the body's records, and reseal fixes size and
 * checksum so that mutations reach the checks behind them. Exact-size copies let ASan catch reads
 * past the end.
 */
#include "skin/library/she_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "skin/library/she_format.h"
#include "skin/library/she_writer.h"
#include "skin/library/skin_library_abi.h"
#include "skin/skin_catalogue.h"

namespace ravelko::she {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the catalogue entry, so a test can mutate it without touching the carried bytes.
Bytes carried(int number) {
  std::span<const std::uint8_t> skin = skinCatalogue(number);
  return Bytes(skin.begin(), skin.end());
}

// Reads into a throwaway Skin and returns only the status code.
int read(const Bytes& bytes) {
  Skin skin;
  return readSkin(bytes.data(), bytes.size(), skin);
}

// Low byte first: 0x1234 is stored as 34 12, and putU32 stores 0x11223344 as 44 33 22 11.
void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t u16At(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Makes the header agree with the body again (size and checksum), so that a
// mutation reaches the record checks behind them.
void reseal(Bytes& b) {
  // The body is everything after the header, so bytes inserted or erased before resealing change
  // this size to match.
  putU32(b, kBodySizeOffset, static_cast<std::uint32_t>(b.size() - kHeaderSize));
  // The checksum covers the body only, not the header.
  putU32(b, kChecksumOffset, crc32(b.data() + kHeaderSize, b.size() - kHeaderSize));
}

// Offset of the record of property id (its id field), found by walking the body.
std::size_t recordOf(const Bytes& b, Property id) {
  std::size_t at = kHeaderSize;
  // A record is kRecordHeaderSize bytes holding the id at +0 and the payload length at +2,
  // followed by that payload; the walk stops before a header that would not fit.
  while (at + kRecordHeaderSize <= b.size()) {
    if (u16At(b, at) == static_cast<std::uint16_t>(id)) return at;
    at += kRecordHeaderSize + u16At(b, at + 2);
  }
  // A missing record fails the test but still returns the body's start, so the mutation writes
  // inside the buffer.
  ADD_FAILURE() << "no record " << static_cast<int>(id);
  return kHeaderSize;
}
std::size_t payloadOf(const Bytes& b, Property id) { return recordOf(b, id) + kRecordHeaderSize; }

// Reading then writing must reproduce the exact bytes, so the writer's record order and encoding
// match the carried skins.
TEST(SheReader, AcceptsEveryCarriedSkinAndWritesItBackUnchanged) {
  for (int n = 1; n <= 33; ++n) {
    Bytes bytes = carried(n);
    Skin skin;
    ASSERT_EQ(readSkin(bytes.data(), bytes.size(), skin), SKINH_OK) << "skin " << n;
    EXPECT_EQ(writeSkin(skin), bytes) << "skin " << n;
  }
}

TEST(SheReader, RefusesNullData) {
  Skin skin;
  // The size is nonzero, so the refusal comes from the null pointer and not from an empty input.
  EXPECT_EQ(readSkin(nullptr, 100, skin), SKINH_E_ARGUMENT);
}

// A mutation of the body behind a checksum that matches it again.
std::function<void(Bytes&)> resealed(std::function<void(Bytes&)> change) {
  // change is captured by value, so the returned function outlives the caller's lambda; reseal
  // runs after it so that the checksum matches the change.
  return [change](Bytes& b) {
    change(b);
    reseal(b);
  };
}

struct Mutation {
  const char* name;
  std::function<void(Bytes&)> apply;
  // The SKINH_ status that readSkin must return for the mutated bytes.
  int expected;
};

class SheReaderRefuses : public testing::TestWithParam<Mutation> {};

TEST_P(SheReaderRefuses, TheMutatedSkin) {
  // Every mutation starts from skin 10; recordOf and payloadOf find its records by walking the
  // body, so the offsets do not depend on its layout.
  Bytes bytes = carried(10);
  GetParam().apply(bytes);
  // A copy of exactly the mutated size: ASan then sees any read past its end.
  std::vector<std::uint8_t> exact(bytes);
  exact.shrink_to_fit();
  Skin skin;
  EXPECT_EQ(readSkin(exact.data(), exact.size(), skin), GetParam().expected);
}

// A body change left unsealed is refused by its checksum first; only mutations that are resealed
// or that change the record count reach the record checks. Inputs no longer than the header are
// reported as truncated.
const Mutation kMutations[] = {
    {"Empty", [](Bytes& b) { b.clear(); }, SKINH_E_TRUNCATED},
    {"ThreeBytes", [](Bytes& b) { b.resize(3); }, SKINH_E_TRUNCATED},
    {"MagicOnly", [](Bytes& b) { b.resize(4); }, SKINH_E_TRUNCATED},
    {"HeaderOnly", [](Bytes& b) { b.resize(kHeaderSize); }, SKINH_E_TRUNCATED},
    {"LastByteMissing", [](Bytes& b) { b.pop_back(); }, SKINH_E_TRUNCATED},
    {"HalfMissing", [](Bytes& b) { b.resize(b.size() / 2); }, SKINH_E_TRUNCATED},
    {"TrailingByte", [](Bytes& b) { b.push_back(0); }, SKINH_E_RECORD},
    {"MagicOfAnotherFile", [](Bytes& b) { std::memcpy(b.data(), "MZ\x90\0", 4); }, SKINH_E_MAGIC},
    {"MagicLowerCase", [](Bytes& b) { b[1] = 's'; }, SKINH_E_MAGIC},
    {"MagicWithoutDot", [](Bytes& b) { b[0] = ' '; }, SKINH_E_MAGIC},
    {"Version0", [](Bytes& b) { putU16(b, kVersionOffset, 0); }, SKINH_E_VERSION},
    {"Version2", [](Bytes& b) { putU16(b, kVersionOffset, 2); }, SKINH_E_VERSION},
    {"VersionFFFF", [](Bytes& b) { putU16(b, kVersionOffset, 0xFFFF); }, SKINH_E_VERSION},
    {"HeaderSize24", [](Bytes& b) { putU16(b, kHeaderSizeOffset, 24); }, SKINH_E_RECORD},
    {"BodySizeHuge", [](Bytes& b) { putU32(b, kBodySizeOffset, 0xFFFFFFFF); }, SKINH_E_TRUNCATED},
    {"BodySizeShort", [](Bytes& b) { putU32(b, kBodySizeOffset, 8); }, SKINH_E_RECORD},
    {"BodyByteFlipped", [](Bytes& b) { b[kHeaderSize + 7] ^= 0x01; }, SKINH_E_CHECKSUM},
    {"ChecksumFlipped", [](Bytes& b) { b[kChecksumOffset] ^= 0x80; }, SKINH_E_CHECKSUM},
    // Behind a valid checksum:
    {"NoRecordsCounted", [](Bytes& b) { putU32(b, kRecordCountOffset, 0); }, SKINH_E_INCOMPLETE},
    {"OneRecordTooMany",
     [](Bytes& b) {
       // One more than the number of properties, so the count cannot match one record per
       // property.
       putU32(b, kRecordCountOffset, static_cast<std::uint32_t>(kPropertyCount + 1));
     },
     SKINH_E_RECORD},
    {"RecordCountHuge", [](Bytes& b) { putU32(b, kRecordCountOffset, 0xFFFFFFFF); },
     SKINH_E_RECORD},
    {"UnknownProperty", resealed([](Bytes& b) { putU16(b, kHeaderSize, 999); }), SKINH_E_RECORD},
    {"PropertyTwice", resealed([](Bytes& b) {
       // ButtonText and WindowText are both colours: the record stays well formed.
       putU16(b, recordOf(b, Property::ButtonText),
              static_cast<std::uint16_t>(Property::WindowText));
     }),
     SKINH_E_RECORD},
    {"PropertyMissing", resealed([](Bytes& b) {
       // Removes ButtonRadius's whole record, taking its payload as 2 bytes, and lowers the count
       // so that only the missing property is at fault.
       std::size_t at = recordOf(b, Property::ButtonRadius);
       b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
               b.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeaderSize + 2));
       putU32(b, kRecordCountOffset, static_cast<std::uint32_t>(kPropertyCount - 1));
     }),
     SKINH_E_INCOMPLETE},
    {"PayloadSizePastEnd",
     resealed([](Bytes& b) { putU16(b, recordOf(b, Property::Base) + 2, 0xFFFF); }),
     SKINH_E_RECORD},
    {"ColourPayloadTooLong", resealed([](Bytes& b) {
       std::size_t at = recordOf(b, Property::WindowText);
       // Length 5 with one byte inserted keeps the body walkable, so the only fault is a colour
       // payload one byte too long.
       putU16(b, at + 2, 5);
       b.insert(b.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeaderSize + 4), 0);
     }),
     SKINH_E_RECORD},
    {"LengthTooLarge",
     resealed([](Bytes& b) { putU16(b, payloadOf(b, Property::ButtonRadius), kMaxLength + 1); }),
     SKINH_E_RECORD},
    {"FillDirectionUnknown", resealed([](Bytes& b) { b[payloadOf(b, Property::WindowFill)] = 3; }),
     SKINH_E_RECORD},
    {"FillWithoutStops", resealed([](Bytes& b) { b[payloadOf(b, Property::WindowFill) + 1] = 0; }),
     SKINH_E_RECORD},
    {"FillStopsPastPayload", resealed([](Bytes& b) {
       // The stop count follows the direction byte; claiming kMaxStops in the carried payload
       // makes the stops run past the record.
       b[payloadOf(b, Property::WindowFill) + 1] = static_cast<std::uint8_t>(kMaxStops);
     }),
     SKINH_E_RECORD},
    {"FillTooManyStops", resealed([](Bytes& b) {
       b[payloadOf(b, Property::WindowFill) + 1] = static_cast<std::uint8_t>(kMaxStops + 1);
     }),
     SKINH_E_RECORD},
    {"FillStopsOutOfOrder", resealed([](Bytes& b) {
       b[payloadOf(b, Property::WindowFill) + 2] = 255;  // first stop after the second
     }),
     SKINH_E_RECORD},
    {"FlatFillWithTwoStops", resealed([](Bytes& b) {
       b[payloadOf(b, Property::WindowFill)] = static_cast<std::uint8_t>(Direction::Flat);
     }),
     SKINH_E_RECORD},
    {"FontTooSmall",
     resealed([](Bytes& b) { putU16(b, payloadOf(b, Property::ButtonFont), kMinFontPixels - 1); }),
     SKINH_E_RECORD},
    {"FontTooLarge",
     resealed([](Bytes& b) { putU16(b, payloadOf(b, Property::ButtonFont), kMaxFontPixels + 1); }),
     SKINH_E_RECORD},
    {"FontWeightBetweenSteps",
     resealed([](Bytes& b) { putU16(b, payloadOf(b, Property::ButtonFont) + 2, 450); }),
     SKINH_E_RECORD},
    {"FontWeightZero",
     resealed([](Bytes& b) { putU16(b, payloadOf(b, Property::ButtonFont) + 2, 0); }),
     SKINH_E_RECORD},
    {"FontFamilyLongerThanPayload",
     resealed([](Bytes& b) { b[payloadOf(b, Property::ButtonFont) + 4] = 0xFF; }), SKINH_E_RECORD},
    {"FontFamilyEmpty", resealed([](Bytes& b) {
       std::size_t at = recordOf(b, Property::ButtonFont);
       std::size_t familyLength = b[at + kRecordHeaderSize + 4];
       auto first = b.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeaderSize + 5);
       b.erase(first, first + static_cast<std::ptrdiff_t>(familyLength));
       b[at + kRecordHeaderSize + 4] = 0;
       // The payload keeps pixels (2 bytes), weight (2) and the zeroed length byte, 5 bytes in
       // all.
       putU16(b, at + 2, 5);
     }),
     SKINH_E_RECORD},
    {"FontFamilyBreaksOutOfStyleSheet",
     resealed([](Bytes& b) { b[payloadOf(b, Property::ButtonFont) + 6] = ';'; }), SKINH_E_RECORD},
    {"FontFamilyWithQuote",
     resealed([](Bytes& b) { b[payloadOf(b, Property::TextFont) + 5] = '"'; }), SKINH_E_RECORD},
    {"FontFamilyNotUtf8",
     resealed([](Bytes& b) { b[payloadOf(b, Property::TextFont) + 5] = 0xC0; }), SKINH_E_RECORD},
};

// Names each case after its mutation, for example Mutations/SheReaderRefuses.TheMutatedSkin/Empty.
INSTANTIATE_TEST_SUITE_P(Mutations, SheReaderRefuses, testing::ValuesIn(kMutations),
                         [](const testing::TestParamInfo<Mutation>& info) {
                           return std::string(info.param.name);
                         });

// Every proper prefix, from 0 bytes up to one byte short, must fail; shrink_to_fit gives each an
// exact-size buffer.
TEST(SheReader, RefusesEveryTruncation) {
  const Bytes whole = carried(10);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    part.shrink_to_fit();
    EXPECT_NE(read(part), SKINH_OK) << "first " << size << " bytes";
  }
}

TEST(SheReader, SurvivesEveryResealedByteChange) {
  // Whatever one changed byte means, the reader decides without reading out
  // of bounds (ASan watches); any change to the header is refused.
  const Bytes whole = carried(10);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    // Flips the lowest bit, the highest bit and all eight, so each byte takes three different
    // values.
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes changed = whole;
      changed[at] ^= flip;
      // Header bytes stay unsealed, since reseal rewrites the size and checksum fields and could
      // undo the flip; body bytes are resealed so that the change reaches the record checks.
      if (at >= kHeaderSize) reseal(changed);
      changed.shrink_to_fit();
      int result = read(changed);
      if (at < kHeaderSize) {
        EXPECT_NE(result, SKINH_OK) << "byte " << at << " ^ " << int(flip);
      }
    }
  }
}

struct FamilyCase {
  const char* family;
  bool valid;
};

TEST(SheFormat, FamilyListsAreNamesOnly) {
  const FamilyCase cases[] = {
      {"WenQuanYi Micro Hei", true},
      {"Noto Sans CJK SC,WenQuanYi Micro Hei,sans-serif", true},
      {"文泉驿微米黑,sans-serif", true},
      {"", false},
      {",Sans", false},
      {"Sans,", false},
      {"Sans,,Serif", false},
      {"Sans, Serif", false},
      {" Sans", false},
      {"Sans; color: red", false},
      {"Sans\"", false},
      {"Sans'", false},
      {"Sans}", false},
      {"Sans\\", false},
      {"Sans\n", false},
      {"Sans\xE6\x96", false},  // a cut UTF-8 sequence
      {"Sans\xC0\xAF", false},  // an overlong one
  };
  for (const FamilyCase& c : cases) {
    EXPECT_EQ(isValidFamily(c.family), c.valid) << '"' << c.family << '"';
  }
  // The bound is in bytes: exactly kMaxFamilyBytes passes and one more fails.
  EXPECT_TRUE(isValidFamily(std::string(kMaxFamilyBytes, 'a')));
  EXPECT_FALSE(isValidFamily(std::string(kMaxFamilyBytes + 1, 'a')));
}

TEST(SheFormat, Crc32MatchesTheStandardCheckValue) {
  const char* check = "123456789";
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);
}

}  // namespace
}  // namespace ravelko::she
