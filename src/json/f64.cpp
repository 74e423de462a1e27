/*
 * Formats a double from std::to_chars' shortest scientific output: the sign and mantissa digits
 * are pulled out, the exponent is parsed, and the digits are then laid out positionally or in
 * exponent form.
 */
#include "json/f64.h"

#include <charconv>
#include <cstddef>

namespace velmora::json {

void append_f64(std::string& out, double v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  // buf holds [-]d[.ddd]e±XX
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[20];
  int n = 0;
  const char* q = p;
  for (; *q != 'e'; ++q)
    if (*q != '.') digits[n++] = *q;
  int exp = 0;
  ++q;
  if (*q == '+') ++q;
  std::from_chars(q, end, exp);
  // The value is 0.d1d2…dn × 10^point.
  int point = exp + 1;
  // Trace: 1.5e-7 gives digits 15, exp -7, point -6, so exponent form; 0.00001 gives exp -5, point
  // -4, written 0.00001.
  if (v == 0 || (point > -5 && point <= 16)) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out.append(digits, static_cast<std::size_t>(n));
    } else if (point >= n) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(point - n), '0');
      out += ".0";
    } else {
      out.append(digits, static_cast<std::size_t>(point));
      out.push_back('.');
      out.append(digits + point, static_cast<std::size_t>(n - point));
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out.push_back('e');
  char ebuf[8];
  auto eres = std::to_chars(ebuf, ebuf + sizeof ebuf, exp);
  out.append(ebuf, static_cast<std::size_t>(eres.ptr - ebuf));
}

}  // namespace velmora::json
