/*
 * Appends numbers to the writer's buffer; a NaN or infinite double becomes null.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>

#include "json/f64.h"

namespace velmora::json {

void Writer::unsigned_integer(std::uint64_t v) {
  // At most twenty digits, or a sign and nineteen, fit in 24 bytes, so to_chars never fails here.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void Writer::signed_integer(std::int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void Writer::floating(double v) {
  if (!std::isfinite(v)) {
    null();
    return;
  }
  append_f64(out_, v);
}

}  // namespace velmora::json
