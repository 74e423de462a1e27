// Pictures that would take gigabytes to decode: a real PNG of 23000 × 23000 pixels that deflate
// packs into a few dozen KB. An upload of it is refused with its name and size; a card that
// carries it (imported) shows a note where each picture would be, in play, in the creator and in
// the asset library, decodes none of them and keeps them as they are; the creator's cover button
// refuses it. An import file of 200 MB is refused by its size before it is read.
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db_rows.h"
#include "page_steps.h"
#include "util/base64.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::uint32_t kSide = 23'000;

void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void put_chunk(std::string& out, const char* type, const std::string& body) {
  put_be32(out, static_cast<std::uint32_t>(body.size()));
  const std::string typed = type + body;
  out += typed;
  put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// A whole, valid PNG of kSide × kSide black pixels (1-bit grey), its rows deflated a row at a time.
std::string huge_png() {
  std::string ihdr;
  put_be32(ihdr, kSide);
  put_be32(ihdr, kSide);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);
  z_stream z{};
  deflateInit(&z, 9);
  const std::string row(1 + (kSide + 7) / 8, '\0');  // filter byte "none", then the row's bits
  std::string idat;
  char buffer[1 << 16];
  for (std::uint32_t y = 0; y < kSide; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      idat.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  put_chunk(png, "IHDR", ihdr);
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", "");
  return png;
}

// Stores the picture as an asset of `card` behind the store's back, as a store that predates its
// pixel check would hold it.
void store_asset(const std::string& card, const std::string& bytes) {
  const fs::path dir = Suite::data_root() / "assets" / card;
  const std::string id = "5b0c7e1a-3f2d-4c6b-9a8e-1d2f3a4b5c6d";
  fs::create_directories(dir);
  std::ofstream(dir / (id + ".png"), std::ios::binary) << bytes;
  const json index = {{"assets",
                       {{{"assetId", id},
                         {"cardId", card},
                         {"fileName", "旧巨图.png"},
                         {"mimeType", "image/png"},
                         {"assetType", "image"},
                         {"fileSize", bytes.size()},
                         {"tags", json::array()},
                         {"createdAt", "2026-01-01T00:00:00+00:00"}}}}};
  std::ofstream(dir / "metadata.json") << index.dump(2);
}

const std::string kRefusal = "图片 巨图.png 的尺寸 23000 × 23000 像素超出上限（最多 5000 万像素）";
const std::string kNote = "图片过大（23000 × 23000 像素），未显示";

}  // namespace

VELMORA_PAGE_FLOWS(pictures) {
  const fs::path file = Suite::scratch() / "巨图.png";
  const auto bytes = std::make_shared<const std::string>(huge_png());
  auto card = std::make_shared<std::string>();

  s.flow("welcome", [&] {
    s.h.add([&s, file, bytes](Harness::Next next) {
      std::ofstream(file, std::ios::binary) << *bytes;
      s.h.expect("the picture is small on disk", bytes->size() < 100'000, std::to_string(bytes->size()) + " bytes");
      next();
    });
    dismiss_welcome(s);
  });

  s.flow("upload-refused", [&] {
    s.do_page("a card", step("common.createCard", {{"name", "雾港"}}));
    s.h.reload("the card list again");
    s.do_page("open the card's library from the card list", step("assets.openFromList"));
    choose_file(s, file);
    s.expect_page("the upload is refused with the picture's name and size, and nothing is stored",
                  step("assets.uploadRefused"), json{{kRefusal}, "alert", json::array(), true});
  });

  s.flow("imported-card", [&] {
    s.page("a card carrying the picture as cover and as each character picture, exported and imported",
           step("pictures.importedCard", {{"picture", util::base64::encode(*bytes)}}),
           [card](const json& v) { *card = v.is_string() ? v.get<std::string>() : ""; });
    s.h.add([card, bytes](Harness::Next next) {
      insert_rows(
          Suite::data_root(),
          "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
          {{*card + "-1", *card, "user", "你好。", "2026-01-01T00:00:01+00:00"},
           {*card + "-2", *card, "assistant", "雾从海面升起。", "2026-01-01T00:00:02+00:00"}});
      store_asset(*card, *bytes);
      next();
    });
    s.page("play shows a note for the avatar and decodes nothing", step("pictures.inPlay"), [&s](const json& v) {
      s.h.expect("the reply's avatar is a note named for the avatar and the size; nothing decoded",
                 v["notes"].size() == 1 && v["notes"][0][0] == "img" &&
                     v["notes"][0][1] == "\u2068林\u2069的头像: " + kNote && v["decoded"] == false,
                 v.dump());
      std::printf("the play view with the picture showed its history in %d ms\n", v["ms"].get<int>());
    });
    s.h.screenshot("pictures-play");
    s.page("the creator shows notes for the cover and the three character pictures, and refuses to cut",
           step("pictures.inCreator"), [&s](const json& v) {
             s.h.expect("notes everywhere, the cut refused with the note, nothing decoded",
                        v["cover"] == kNote && v["character"] == json{kNote, kNote, kNote} &&
                            v["refusal"] == "无法裁剪这张图片：" + kNote && v["decoded"] == false,
                        v.dump());
           });
    s.h.screenshot("pictures-creator-characters");
    choose_file(s, file);
    s.expect_page("the cover button refuses the picture by name and size", step("pictures.coverRefused"),
                  json{kRefusal, true});
    s.h.screenshot("pictures-creator-cover");
    s.expect_page("the card still holds the picture everywhere, untouched", step("pictures.kept"),
                  json{true, true, true, true});
    s.expect_page("the asset library shows a note for the stored picture", step("pictures.inLibrary"),
                  json{"未显示", kNote, {"旧巨图.png"}, false});
    s.h.screenshot("pictures-library");
  });

  s.flow("import-too-large", [&] {
    const fs::path big = Suite::scratch() / "大卡.json";
    s.h.add([big](Harness::Next next) {
      std::ofstream(big).close();
      fs::resize_file(big, 200'000'000);  // sparse: nothing of it is written, nor read
      next();
    });
    choose_file(s, big);
    s.expect_page("a 200 MB import is refused at once with its size, and no card is added",
                  step("pictures.importRefused"), json{"导入文件大小 190.73 MiB 超出上限 100 MiB，未导入", true});
  });
}

}  // namespace velmora::e2e
