// A card's asset library: upload through the file button and the scripted chooser, the list
// with the image's thumbnail, the total against the quota, retag, delete, the back end's limit
// text for a 3 MiB image (nothing stored), and a WAV listed without a player.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "page_steps.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A 48×48 PNG of a soft gradient, written with GdkPixbuf; its size in bytes.
std::uintmax_t write_png(const fs::path& path) {
  // The image has no alpha channel and eight bits per sample, so each pixel is three bytes. Rows
  // may be padded, which is why the offset uses the row stride rather than 48 × 3.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 48, 48);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      guchar* p = pixels + y * stride + x * 3;
      // Red climbs from 138 to 232 across x = 0…47 and green from 79 to 220 down the rows, so
      // neither value wraps past 255.
      p[0] = static_cast<guchar>(138 + x * 2);
      p[1] = static_cast<guchar>(79 + y * 3);
      p[2] = 216;
    }
  gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  // The size is read back from disk after saving, because the encoded length is only known then.
  // The upload check later compares the listed size and the total against this number.
  return fs::file_size(path);
}

// A mono 8 kHz WAV of `samples` silent samples.
void write_wav(const fs::path& path, std::uint32_t samples) {
  // Both helpers append integers in little-endian byte order, as the RIFF format requires.
  auto u32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [](std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
  };
  // This builds a 44-byte header. The RIFF size counts everything after its own field: 36 header
  // bytes plus the data. A 16-byte fmt chunk follows, declaring PCM (format 1), one channel, 8000
  // Hz, 8000 bytes a second and one-byte frames of 8 bits.
  std::string w = "RIFF";
  u32(w, 36 + samples);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);
  u16(w, 1);
  u32(w, 8000);
  u32(w, 8000);
  u16(w, 1);
  u16(w, 8);
  w += "data";
  u32(w, samples);
  // Unsigned 8-bit PCM is silent at 128. With 8000 samples the file is 8044 bytes, and 8044 / 1024
  // ≈ 7.86, which reads as the "7.9 KiB" the audio check expects.
  w.append(samples, static_cast<char>(128));
  std::ofstream(path, std::ios::binary) << w;
}

}  // namespace

VELMORA_PAGE_FLOWS(assets) {
  // The file name is not ASCII, and the upload check expects it back unchanged as the listed name.
  const fs::path png = Suite::scratch() / "晨雾.png";
  const fs::path big = Suite::scratch() / "big.png";
  const fs::path wav = Suite::scratch() / "tone.wav";
  // This is shared so the size written by a queued step is visible to the later page check. Both
  // lambdas hold a copy of the pointer, not of the number.
  auto png_size = std::make_shared<std::uintmax_t>(0);

  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("upload-retag-delete", [&] {
    // The picture is written when the harness reaches this step, not when the flow is declared.
    // Calling next() hands control to the following step.
    s.h.add([png, png_size](Harness::Next next) {
      *png_size = write_png(png);
      next();
    });
    s.do_page("a card", step("common.createCard", {{"name", "雾港"}}));
    s.h.reload("the card list again");
    s.do_page("open the card's library from the card list", step("assets.openFromList"));
    // The file is queued for the scripted chooser before the step whose file button opens it.
    choose_file(s, png);
    s.page("a PNG is listed with its thumbnail, and the total grows", step("assets.uploadPicture"),
           [&s, png_size](const json& v) {
             // A 48 × 48 PNG is under 0.005 MiB, so the total text still reads 0.00 MiB against
             // the 50 MiB quota, while the listed size and the total both equal the file's byte
             // count.
             s.h.expect("listed with a thumbnail; the total is the file's size",
                        v.is_array() && v[0] == json{"晨雾.png"} && v[1] == json{"image/png"} && v[2] == 48 &&
                            v[3] == true && v[4] == *png_size && v[5] == *png_size && v[6] == json::array() &&
                            v[7].get<std::string>().find("0.00 MiB / 50.00 MiB") != std::string::npos,
                        v.dump());
           });
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      // Exactly one chooser request is expected in this flow, from the file button, and it must
      // allow several files.
      s.h.expect("the file button asks for several files", opens.size() == 1 && opens[0].multiple,
                 opens.empty() ? "no request" : "multiple false");
      next();
    });
    s.expect_page("retag it", step("assets.retag"), json{{"晨", "雾", "晨"}, "晨雾晨"});
    s.h.screenshot("assets-listed");
    s.expect_page("the creator leads back to the library", step("assets.backFromCreator"), true);
    s.expect_page("delete it after confirming; the total is read again", step("assets.deleteAsset"),
                  json{json::array(), "0"});
  });

  s.flow("limit-and-audio", [&] {
    // This flow needs the PNG written by upload-retag-delete. Run on its own, copy_file would find
    // no source file.
    s.h.add([png, big, wav](Harness::Next next) {
      // A valid PNG followed by padding up to 3 MiB: its type comes from the name.
      fs::copy_file(png, big, fs::copy_options::overwrite_existing);
      // 3 × 1,048,576 = 3,145,728 bytes. The part added by resize is zero-filled, so the file
      // still begins as a PNG, and its type is taken from the name.
      fs::resize_file(big, 3 * 1048576);
      write_wav(wav, 8000);
      next();
    });
    choose_file(s, big);
    s.expect_page("a 3 MiB image is refused in MiB as the limits are stated, and nothing is stored",
                  step("assets.uploadRefused"),
                  json{{"这个文件有 3 MiB，超过了图片每个 2 MiB 的上限。"}, "alert", json::array(), true});
    s.h.screenshot("assets-refused");
    choose_file(s, wav);
    s.expect_page("a WAV is listed with its type and size, without a player", step("assets.uploadAudio"),
                  json{"audio", {"audio/wav"}, {"7.9 KiB"}, false, false});
  });

  s.flow("unsupported-type", [&] {
    // This is plain text, which the expected message reports as text/plain before listing the
    // accepted types.
    const fs::path notes = Suite::scratch() / "notes.txt";
    s.h.add([notes](Harness::Next next) {
      std::ofstream(notes) << "not a picture";
      next();
    });
    choose_file(s, notes);
    s.expect_page("a type the library does not take is refused with the list of those it takes",
                  step("assets.uploadRefusedWithHint"),
                  json{{"不支持的 MIME 类型: text/plain"},
                       {"素材库只接受这些类型：image/png, image/jpg, image/jpeg, image/gif, image/bmp, image/ico, "
                        "image/webp, image/svg+xml, video/mp4, video/avi, video/webm, video/quicktime, audio/mp3, "
                        "audio/mpeg, audio/wav, audio/ogg, audio/aac, audio/flac, audio/webm。"}});
  });
}

}  // namespace velmora::e2e
