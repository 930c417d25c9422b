// Picture names and their file names: Latin-1 in the program, UTF-8 on the
// file system, ASCII the same bytes in both, and the file names 0.2.0 wrote
// still read back as the names they were.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/file_name.h"

namespace paint16 {
namespace {

TEST(FileName, NamesAreTheirCharactersInUtf8AndBack) {
  const struct {
    std::string name, file;
  } cases[] = {
      {"ROUND", "ROUND"},
      {"a b.~!", "a b.~!"},
      {"b\xe4r", "b\xc3\xa4r"},                 // bär
      {"caf\xe9", "caf\xc3\xa9"},               // café
      {"x\xc1" "b", "x\xc3\x81" "b"},           // xÁb: not to become xb
      {"ab\xc0", "ab\xc3\x80"},                 // abÀ: not to become ab
      {"a\x80", "a\xc2\x80"},                   // the first byte above ASCII
      {"\xa0\xff", "\xc2\xa0\xc3\xbf"},         // the ends of Latin-1 above ASCII
      {"\xc3\xa4", "\xc3\x83\xc2\xa4"},         // Latin-1 that looks like UTF-8
      {"h\xe4uschn", "h\xc3\xa4uschn"},         // häuschn: 7 characters, 8 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_name_for(c.name), c.file) << c.name;
    EXPECT_EQ(name_for_file(c.file), c.name) << c.file;
  }
}

TEST(FileName, FileNamesThatAreNoUtf8KeepTheirBytesAndOnesBeyondLatin1HaveNoName) {
  const struct {
    std::string file;
    std::optional<std::string> name;
  } cases[] = {
      {"b\xe4r", "b\xe4r"},                      // bär as 0.2.0 wrote it
      {"ab\xc0", "ab\xc0"},                      // a lead byte at the end
      {"\xc1\x81", "\xc1\x81"},                  // an overlong A
      {"\xc3" "a", "\xc3" "a"},                  // a lead byte without its continuation
      {"\x80" "x", "\x80" "x"},                  // a stray continuation byte
      {"\xe6\x97\xa5", std::nullopt},            // 日
      {"a\xe2\x82\xac", std::nullopt},           // a€
      {"\xc5\x93", std::nullopt},                // œ, beyond Latin-1 in two bytes
      {"\xf0\x9f\x98\x80", std::nullopt},        // an emoji, in four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(name_for_file(c.file), c.name) << c.file;
}

TEST(FileName, TheEarlierFileNameIsTheRawBytesOnlyWhereTheyDiffer) {
  EXPECT_EQ(earlier_file_name_for("ROUND"), std::nullopt);
  EXPECT_EQ(earlier_file_name_for("b\xe4r"), std::optional<std::string>("b\xe4r"));
}

}  // namespace
}  // namespace paint16
