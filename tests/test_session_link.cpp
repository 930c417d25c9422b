// The link's payload: a script and pictures encoded and decoded back, cut at
// any read, and pictures given once for all that share their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/session_link.h"

namespace paint16 {
namespace {

std::vector<std::uint8_t> payload_of(const std::string& script, const std::vector<LinkPicture>& pictures = {}) {
  Result<std::vector<std::uint8_t>> payload = encode_link_payload(script, "test", pictures);
  EXPECT_TRUE(payload.ok()) << payload.message();
  return payload.ok() ? *payload : std::vector<std::uint8_t>{};
}

TEST(SessionLink, ScriptsComeBackAsRecordingsCutAtAnyRead) {
  const std::string script =
      "# a comment\nmouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 5\ntype ab\nkey 13 0\nundo\nredo\n"
      "shot x.png\nmouse 0 0 3\nmouse 4 4 0 2\n";
  const std::string all =
      "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 5\nkey 97\nkey 98\nkey 13\nkey 0\nundo\nredo\nmouse 0 0 3\n"
      "mouse 4 4 0 2\n";
  struct Case {
    std::uint64_t limit;
    std::string script;
  } cases[] = {
      {100, all},
      {0, ""},
      {2, "mouse 10 20 0\nmouse 12 21 1\n"},
      {3, "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1\n"},
      {5, "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 3\n"},
      {9, "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 5\nkey 97\nkey 98\n"},
      {12, "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 5\nkey 97\nkey 98\nkey 13\nkey 0\nundo\n"},
      {13, "mouse 10 20 0\nmouse 12 21 1\nmouse 600 470 1 5\nkey 97\nkey 98\nkey 13\nkey 0\nundo\nredo\n"},
      {15, all.substr(0, all.size() - 3) + "\n"},
  };
  const std::vector<std::uint8_t> payload = payload_of(script);
  for (const Case& c : cases) {
    const Result<LinkSession> session = decode_link_payload(payload, c.limit);
    ASSERT_TRUE(session.ok()) << session.message();
    EXPECT_EQ(session->script, c.script) << c.limit;
    EXPECT_EQ(session->total_reads, 16u);
    EXPECT_EQ(session->reads, std::min<std::uint64_t>(c.limit, 16));
  }
}

TEST(SessionLink, PicturesKeepTheirPlaceAndShareTheirBytes) {
  const std::vector<std::uint8_t> house(1000, 3);
  const std::vector<LinkPicture> pictures = {
      {kLinkOpened, "noname", house}, {kLinkInFolder, "house", house}, {kLinkBeforeRead + 4, "b\xc3\xa4r", {13, 10, 15}}};
  const std::vector<std::uint8_t> payload = payload_of("mouse 1 1 0\n", pictures);
  EXPECT_LT(payload.size(), 1100u) << "the second house refers to the first";
  const Result<LinkSession> session = decode_link_payload(payload);
  ASSERT_TRUE(session.ok()) << session.message();
  ASSERT_EQ(session->pictures.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(session->pictures[i].when, pictures[i].when);
    EXPECT_EQ(session->pictures[i].file_name, pictures[i].file_name);
    EXPECT_EQ(session->pictures[i].bytes, pictures[i].bytes);
  }
  EXPECT_FALSE(encode_link_payload("", "test", {{kLinkInFolder, "a/b", {}}}).ok());
  EXPECT_FALSE(encode_link_payload("", "test", {{kLinkInFolder, "eightchr", {}}}).ok());
  EXPECT_FALSE(encode_link_payload("mouse 1\n", "test", {}).ok());
}

}  // namespace
}  // namespace paint16
